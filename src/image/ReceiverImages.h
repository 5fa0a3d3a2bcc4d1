// The three working files of a conversion to the receiver: the EEPROM image "Config.raw", the flash
// image "Service.raw" and the descriptor "tovix.cfg", built together from one channel model and
// written together.
//
// Building is pure apart from the flash builder's warning (ServiceConfigImage.h). Not thread-safe
// beyond that.
#pragma once

#include "channel/ChannelModel.h"
#include "image/DefineValues.h"
#include "image/ServiceConfigImage.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cv3 {

struct TReceiverImages {
    std::vector<std::uint8_t> config;  // the EEPROM image
    TServiceImageResult service;       // the flash image and the services written
    std::string descriptor;            // the text of tovix.cfg, naming the bare file names
};

TReceiverImages BuildReceiverImages(const ChannelModel& model, std::uint8_t pMenuType,
                                    const TDefineValues& defines, int lastAntenna, std::uint32_t pSYSTEMID);

// Writes Config.raw, Service.raw and tovix.cfg into `dir` (which must exist) as one set: all three
// are written to temporary files, which are renamed into place only when every one was written, so
// a failure leaves an earlier set whole. Returns their paths in that order. Throws std::runtime_error
// naming the file that could not be written.
std::array<std::filesystem::path, 3> WriteReceiverImages(const std::filesystem::path& dir,
                                                         const TReceiverImages& images);

}  // namespace cv3
