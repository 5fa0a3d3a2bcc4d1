// The three working files of a conversion to the receiver: the EEPROM image "Config.raw", the flash
// image "Service.raw" and the descriptor "tovix.cfg", built together from one channel model and
// written together.
//
// PrepareReceiverImages is the front half of both roads to the receiver (`cv3 images` and the
// TnfToTDF conversion): from a channel model read from a TNF file to verified images. Building is
// pure apart from the flash builder's warning (ServiceConfigImage.h). Not thread-safe beyond that.
#pragma once

#include "channel/ChannelModel.h"
#include "image/DefineValues.h"
#include "image/ImageVerification.h"
#include "image/ServiceConfigImage.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv3 {

struct TReceiverImages {
    std::vector<std::uint8_t> config;  // the EEPROM image
    TServiceImageResult service;       // the flash image and the services written
    std::string descriptor;            // the text of tovix.cfg, naming the bare file names
};

// Adjusts the menu settings for the flash variant before they are built: where the variant has no
// menu background choice (noMenuBackground), nMenuBackground becomes 0; elsewhere it keeps the
// value read.
void CheckData(TMenuConfigItem& menu, const TDefineValues& defines);

TReceiverImages BuildReceiverImages(const ChannelModel& model, std::uint8_t pMenuType,
                                    const TDefineValues& defines, int lastAntenna, std::uint32_t pSYSTEMID);

// Built images that fail their own checks: a builder fault, never a fault of the channel list.
class EImageCheck : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The verification of both built images: every checksum and mark, as ImageVerification.h checks them.
struct TReceiverImageReports {
    TImageReport config;
    TImageReport service;
};

// Checks both images of `images` and returns the reports when every check passes. Otherwise throws
// EImageCheck naming each failed check, one line each after the first, e.g. "the built images fail
// their own checks:" then "Config.raw: BAD crc16 at 2: stored 0x1A2B, expected 0x3C4D".
TReceiverImageReports VerifyReceiverImages(const TReceiverImages& images, std::uint8_t pMenuType,
                                           const TDefineValues& defines, int lastAntenna);

// The variant arguments of a conversion to the receiver.
struct TReceiverVariant {
    std::uint8_t pMenuType = 0;
    std::uint8_t pFlashType = 0;
    int lastAntenna = 31;  // 15 or 31
    std::uint32_t pSYSTEMID = 0;
};

struct TPreparedImages {
    TDefineValues defines;
    TReceiverImages images;
    TReceiverImageReports reports;  // every check passed
};

// The define values of the flash variant, CheckData on `model`'s menu settings, both builders and
// the descriptor, then VerifyReceiverImages (which throws EImageCheck): nothing is written.
TPreparedImages PrepareReceiverImages(ChannelModel& model, const TReceiverVariant& variant);

// Writes Config.raw, Service.raw and tovix.cfg into `dir` (which must exist) as one set: all three
// are written to temporary files, which are renamed into place only when every one was written, so
// a failure leaves an earlier set whole. Returns their paths in that order. Throws std::runtime_error
// naming the file that could not be written.
std::array<std::filesystem::path, 3> WriteReceiverImages(const std::filesystem::path& dir,
                                                         const TReceiverImages& images);

}  // namespace cv3
