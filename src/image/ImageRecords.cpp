/*
 * Packs and unpacks the 2-bit codes of the flag record and writes the descriptor record, going
 * through the range-checked byte accessors.
 */
#include "image/ImageRecords.h"

#include "image/ImageLayout.h"

namespace cv3 {
namespace {

// Item n lives in byte n / 4, at bits 7-2m and 6-2m with m = n % 4.
constexpr unsigned CodeShift(std::size_t item) { return 6 - 2 * static_cast<unsigned>(item % 4); }

}  // namespace

std::uint8_t GetFlagCode(std::span<const std::uint8_t> record, std::size_t array, std::size_t item) {
    return (GetByte(record, array + item / 4) >> CodeShift(item)) & 0b11;
}

// Rewrites a whole byte to change one code, keeping its three neighbours. Setting item 1 to
// kFlagUsed in a fresh 0x55 byte clears bits 5-4 and gives 0x65.
void SetFlagCode(std::span<std::uint8_t> record, std::size_t array, std::size_t item, std::uint8_t code) {
    const std::size_t pos = array + item / 4;
    const unsigned shift = CodeShift(item);
    const auto cleared = static_cast<std::uint8_t>(GetByte(record, pos) & ~(0b11u << shift));
    PutByte(record, pos, static_cast<std::uint8_t>(cleared | (code & 0b11u) << shift));
}

void PutDescriptorRecord(std::span<std::uint8_t> out, const TDescriptorRecordLayout& layout) {
    std::size_t pos = 0;
    for (std::size_t b = 0; b < layout.blocks; ++b, pos += 2) {
        PutByte(out, pos, 2);
        PutByte(out, pos + 1, static_cast<std::uint8_t>(b));
    }
    // Here pos is 2 * blocks. Three blocks give 2,0, 2,1, 2,2, 3,0, 4,0, the ten bytes of size().
    PutByte(out, pos, 3);
    PutByte(out, pos + 1, 0);
    PutByte(out, pos + 2, layout.ctlFlag);
    PutByte(out, pos + 3, 0);
}

}  // namespace cv3
