// Internals shared by the download-file writer and reader: the size limit and the flash-overlap rule.
// Not part of the encoder's interface. (Fields are big-endian, written with convert/ImageLayout.h.)
#pragma once

#include "encoder/DownloadFile.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace cv3::tdf {

// The largest original size of one section. Receiver flash is a few megabytes; the bound keeps a
// damaged size field from asking a reader for gigabytes.
inline constexpr std::uint32_t kMaxSectionSize = 16u << 20;

// Indices (lower first) of two sections whose flash ranges [address, address + size) overlap, or
// that start at the same address; none when there are no such two. Each item is (address, size).
std::optional<std::pair<std::size_t, std::size_t>> FindOverlap(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges);

}  // namespace cv3::tdf
