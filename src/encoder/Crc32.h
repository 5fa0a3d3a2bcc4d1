// CRC-32 as used by the download file: the reflected polynomial 0xEDB88320, start value 0xFFFFFFFF,
// final XOR 0xFFFFFFFF (the check value of "123456789" is 0xCBF43926).
//
// Thread-safe: the table is built once at compile time.
#pragma once

#include <cstdint>
#include <span>

namespace cv3 {

// The CRC-32 of `bytes`. To checksum data in pieces, pass the previous result as `crc`:
// Crc32(b, Crc32(a)) equals the CRC-32 of a followed by b.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace cv3
