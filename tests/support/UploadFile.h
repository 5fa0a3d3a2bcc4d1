// Uploaded-image files made from the builders' images, the way the receiver delivers them: every
// byte complemented, the EEPROM image at file offset 0, the flash service image at 8192 (three-block
// variants) or 73728 (two-block), every other byte 0x00 (the complement of erased flash).
#pragma once

#include "channel/ChannelModel.h"
#include "image/ServiceConfigImage.h"

#include <cstdint>
#include <vector>

namespace cv3::test {

struct UploadFile {
    std::vector<std::uint8_t> bytes;  // 401408
    TServiceImageResult service;      // what the flash builder wrote (the image and its counts)
};

// Runs CheckData and both builders on a copy of `model` for the variants, as the conversion to the
// receiver does, and lays the images out as an upload file.
UploadFile MakeUploadFile(const ChannelModel& model, std::uint8_t menu, std::uint8_t flash, int lastAntenna);

struct RoundTripVariant {
    std::uint8_t menu, flash;
};

// Every flash variant, each with a menu variant, so that every menu variant is met too.
inline constexpr RoundTripVariant kRoundTripVariants[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},
                                                          {4, 4}, {5, 5}, {6, 6}, {3, 7}};

}  // namespace cv3::test
