// The coding of compressed section bodies: the project's LZHUF container (identifier "!HZL", the
// original size, the LZHUF bit stream; see docs/download-file.md).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace cv3::tdf {

// `bytes` as an LZHUF container.
std::vector<std::uint8_t> PackSection(std::span<const std::uint8_t> bytes);

// The original bytes of the LZHUF container `container`, which must hold exactly `originalSize`
// bytes. Throws ETdfError when it is not such a container or does not decode to that size.
std::vector<std::uint8_t> UnpackSection(std::span<const std::uint8_t> container, std::uint32_t originalSize);

}  // namespace cv3::tdf
