// Checking an image file uploaded from the receiver before it is trusted: the complement is undone
// and both images go through the image verification (ImageVerification.h), and the reader says how
// much the flash image holds.
//
// Receivers are known to keep stale checksums, so a failed check is reported, never refused.
// Pure; thread-safe.
#pragma once

#include "image/DefineValues.h"
#include "image/ImageVerification.h"
#include "image/UploadedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cv3 {

struct TRawCheckReport {
    TImageReport eeprom;  // offsets are EEPROM image offsets
    TImageReport flash;   // offsets are flash image offsets
    std::size_t eepromFileOffset = 0;
    std::size_t flashFileOffset = 0;
    std::size_t missing = 0;  // bytes the file lacks

    // What the flash image holds, as the reader counts it (clamped to the channel list).
    std::int32_t tvServices = 0;
    std::int32_t radioServices = 0;
    std::int32_t transportStreams = 0;
    std::int32_t providers = 0;
    std::int32_t networks = 0;
    std::vector<std::vector<std::uint16_t>> favorites;  // [group][list], lists below FAV_LIST_NUM

    std::vector<std::string> notes;  // counts the reader had to clamp

    bool ok() const { return eeprom.ok() && flash.ok(); }
};

TRawCheckReport CheckUploadedImage(const UploadedImages& images, std::uint8_t pMenuType, const TDefineValues& define,
                                   int LastAntenna);

}  // namespace cv3
