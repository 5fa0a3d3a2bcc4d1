// Byte-level conventions shared by the receiver's two memory images: big-endian numbers (range-checked
// over toolkit/ByteOrder.h), the CRC, the sealed checksum and fixed-width name fields.
//
// The writers take an image as a span and a byte position in it; a position that does not leave
// room for the value throws std::out_of_range, so a wrong offset can never write outside an image.
// All functions are pure and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cv3 {

// The EEPROM configuration image (`TEEPROMCONFIGRaw`).
inline constexpr std::size_t kEepromImageSize = 8192;
// The buffer a flash service image is built in (`TFLASHServiceRaw`); 0x50000 or 0x60000 bytes of it
// are used, depending on the flash variant.
inline constexpr std::size_t kFlashBufferSize = 0x60000;
// Flash images are made of 64 KiB blocks.
inline constexpr std::uint32_t kFlashBlockSize = 0x10000;

// The last two bytes of each of the first four blocks of a flash image hold this mark.
inline constexpr std::uint16_t kBlockEndMark = 0xA5A5;
inline constexpr std::size_t kMarkedBlocks = 4;

// Added to a CRC to seal it.
inline constexpr std::uint16_t kSealAddend = 0x5A5A;

void PutByte(std::span<std::uint8_t> image, std::size_t pos, std::uint8_t value);
void PutWordBE(std::span<std::uint8_t> image, std::size_t pos, std::uint16_t value);
void PutDWordBE(std::span<std::uint8_t> image, std::size_t pos, std::uint32_t value);

std::uint8_t GetByte(std::span<const std::uint8_t> image, std::size_t pos);
std::uint16_t GetWordBE(std::span<const std::uint8_t> image, std::size_t pos);
std::uint32_t GetDWordBE(std::span<const std::uint8_t> image, std::size_t pos);

// CRC-16/ARC: reflected polynomial 0xA001, start 0, no final XOR ("123456789" gives 0xBB3D).
std::uint16_t Crc16(std::span<const std::uint8_t> bytes);
// Crc16 of `size` bytes of `image` from `pos`; throws std::out_of_range when they are not all there.
std::uint16_t Crc16(std::span<const std::uint8_t> image, std::size_t pos, std::size_t size);

// The sealed checksum: Crc16 + 0x5A5A, modulo 65536.
std::uint16_t SealedCrc16(std::span<const std::uint8_t> image, std::size_t pos, std::size_t size);

// Writes a name field of `width` bytes at `pos`: at most width - 1 characters of `name`, then zero
// bytes up to `width`, so the last byte is always zero.
void PutName(std::span<std::uint8_t> image, std::size_t pos, std::size_t width, std::string_view name);

}  // namespace cv3
