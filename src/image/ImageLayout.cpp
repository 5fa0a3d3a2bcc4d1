/*
 * Reads and writes big-endian numbers and name fields in an image and computes its checksums. Each
 * access that takes a position first passes one shared range check, so a bad position throws
 * before any byte is touched. The CRC uses a table built at compile time, and the sealed form adds
 * a constant to the result.
 */
#include "image/ImageLayout.h"

#include "toolkit/ByteOrder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace cv3 {
namespace {

// Kept out of line so that building the message adds no code to the checks inlined in each
// accessor.
[[noreturn, gnu::cold, gnu::noinline]] void ThrowOutOfImage(std::size_t imageSize, std::size_t pos,
                                                            std::size_t size) {
    throw std::out_of_range("image position " + std::to_string(pos) + " + " + std::to_string(size) +
                            " lies beyond the image of " + std::to_string(imageSize) + " bytes");
}

// Every put and get of a build passes here, so the check must inline to two compares.
inline void CheckRoom(std::size_t imageSize, std::size_t pos, std::size_t size) {
    // The first compare keeps the subtraction from wrapping, and subtracting avoids pos + size,
    // which could overflow and let a huge position through.
    if (pos > imageSize || size > imageSize - pos) [[unlikely]]
        ThrowOutOfImage(imageSize, pos, size);
}

constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned crc = n;
        // For n = 128 seven shifts bring the bit down to 1 and the eighth yields 0xA001, so
        // table[128] is 0xA001.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        table[n] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

}  // namespace

void PutByte(std::span<std::uint8_t> image, std::size_t pos, std::uint8_t value) {
    CheckRoom(image.size(), pos, 1);
    image[pos] = value;
}

void PutWordBE(std::span<std::uint8_t> image, std::size_t pos, std::uint16_t value) {
    CheckRoom(image.size(), pos, 2);
    StoreBE16(&image[pos], value);
}

void PutDWordBE(std::span<std::uint8_t> image, std::size_t pos, std::uint32_t value) {
    CheckRoom(image.size(), pos, 4);
    StoreBE32(&image[pos], value);
}

std::uint8_t GetByte(std::span<const std::uint8_t> image, std::size_t pos) {
    CheckRoom(image.size(), pos, 1);
    return image[pos];
}

std::uint16_t GetWordBE(std::span<const std::uint8_t> image, std::size_t pos) {
    CheckRoom(image.size(), pos, 2);
    return LoadBE16(&image[pos]);
}

std::uint32_t GetDWordBE(std::span<const std::uint8_t> image, std::size_t pos) {
    CheckRoom(image.size(), pos, 4);
    return LoadBE32(&image[pos]);
}

std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0;
    for (const std::uint8_t b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF]);
    return crc;
}

// The check must come before subspan, whose behaviour is undefined for a range outside the span.
std::uint16_t Crc16(std::span<const std::uint8_t> image, std::size_t pos, std::size_t size) {
    CheckRoom(image.size(), pos, size);
    return Crc16(image.subspan(pos, size));
}

std::uint16_t SealedCrc16(std::span<const std::uint8_t> image, std::size_t pos, std::size_t size) {
    // The cast drops the carry: a CRC of 0xFFFF seals to 0x5A59.
    return static_cast<std::uint16_t>(Crc16(image, pos, size) + kSealAddend);
}

void PutName(std::span<std::uint8_t> image, std::size_t pos, std::size_t width, std::string_view name) {
    CheckRoom(image.size(), pos, width);
    // Without this return, width - 1 would wrap and the whole name would be copied.
    if (width == 0) return;
    // With width 20, a name of 25 characters keeps 19 and gets one zero; "ABC" gets 17.
    const std::size_t kept = std::min(name.size(), width - 1);
    std::copy_n(name.data(), kept, image.begin() + static_cast<std::ptrdiff_t>(pos));
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(pos + kept), width - kept, std::uint8_t{0});
}

}  // namespace cv3
