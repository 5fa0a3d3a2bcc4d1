/*
 * Bounds-checks and complements big-endian values of an uploaded image; complementing after
 * assembly gives the same result as complementing each byte first, so stored bytes FF FE read as
 * 0x0001.
 */
#include "image/ReadInv.h"

#include "image/ImageLayout.h"

namespace cv3 {

std::uint8_t ReadInvByte(std::span<const std::uint8_t> image, std::uint64_t pos) {
    return InsideImage(image.size(), pos, 1) ? static_cast<std::uint8_t>(~GetByte(image, pos)) : 0;
}

std::uint16_t ReadInvWord(std::span<const std::uint8_t> image, std::uint64_t pos) {
    return InsideImage(image.size(), pos, 2) ? static_cast<std::uint16_t>(~GetWordBE(image, pos)) : 0;
}

std::uint32_t ReadInvDWord(std::span<const std::uint8_t> image, std::uint64_t pos) {
    return InsideImage(image.size(), pos, 4) ? ~GetDWordBE(image, pos) : 0;
}

}  // namespace cv3
