// Reading an image uploaded from the receiver. The upload stores every byte as the complement of
// the byte the receiver sent, so these readers complement each byte back and assemble 16- and 32-bit
// values big-endian, as the receiver holds them.
//
// Positions come from the receiver unchecked: a value that does not lie wholly inside `image` reads
// as 0. Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <span>

namespace cv3 {

// Whether `size` bytes from `pos` lie inside an image of `imageSize` bytes (no overflow for any pos).
constexpr bool InsideImage(std::size_t imageSize, std::uint64_t pos, std::uint64_t size) {
    return pos <= imageSize && size <= imageSize - pos;
}

std::uint8_t ReadInvByte(std::span<const std::uint8_t> image, std::uint64_t pos);
std::uint16_t ReadInvWord(std::span<const std::uint8_t> image, std::uint64_t pos);
std::uint32_t ReadInvDWord(std::span<const std::uint8_t> image, std::uint64_t pos);

}  // namespace cv3
