// Internals shared by the download-file writer and reader: the field offsets of the header and of a
// section entry, the size limit and the flash-overlap rule.
// Not part of the encoder's interface. (Fields are big-endian, written with convert/ImageLayout.h.)
#pragma once

#include "encoder/DownloadFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace cv3::tdf {

// The header (kTdfHeaderSize bytes): field offsets.
namespace Header {
inline constexpr std::size_t kMagic = 0;  // kTdfMagic, 4 bytes
inline constexpr std::size_t wVersion = 4;
inline constexpr std::size_t wSectionCount = 6;
inline constexpr std::size_t dwId = 8;
inline constexpr std::size_t dwEId = 12;
inline constexpr std::size_t dwVer = 16;
inline constexpr std::size_t dwFileSize = 20;
inline constexpr std::size_t dwTableCrc = 24;   // CRC-32 of the section table
inline constexpr std::size_t dwHeaderCrc = 28;  // CRC-32 of the header bytes before it
}  // namespace Header

// A section entry (kTdfEntrySize bytes): field offsets.
namespace Entry {
inline constexpr std::size_t dwAddress = 0;
inline constexpr std::size_t ucType = 4;   // SectionType
inline constexpr std::size_t ucFlags = 5;  // kTdfCompressed; the other bits reserved, 0
inline constexpr std::size_t wReserved = 6;
inline constexpr std::size_t dwOffset = 8;  // of the body, from the start of the file
inline constexpr std::size_t dwOriginalSize = 12;
inline constexpr std::size_t dwStoredSize = 16;
inline constexpr std::size_t dwOriginalCrc = 20;
inline constexpr std::size_t dwStoredCrc = 24;
inline constexpr std::size_t dwReserved = 28;
}  // namespace Entry

// The largest original size of one section. Receiver flash is a few megabytes; the bound keeps a
// damaged size field from asking a reader for gigabytes.
inline constexpr std::uint32_t kMaxSectionSize = 16u << 20;

// Indices (lower first) of two sections whose flash ranges [address, address + size) overlap, or
// that start at the same address; none when there are no such two. Each item is (address, size).
std::optional<std::pair<std::size_t, std::size_t>> FindOverlap(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges);

}  // namespace cv3::tdf
