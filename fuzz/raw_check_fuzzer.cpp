// Checks the fuzzed bytes as an uploaded image file of a fuzzed receiver variant, to ensure the raw
// check never reads outside the images, reports every checked value at an offset inside its image,
// and counts no more services, transport streams, providers, networks or favourites than the channel
// list holds.
//
// Input: one variant byte (FuzzVariant.h), then the file's EEPROM image, then its flash service
// image: the flash area before the service image is left erased, so short inputs reach the service
// image of every variant.
#include "FuzzVariant.h"
#include "channel/ChannelModel.h"
#include "image/RawCheck.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const cv3::fuzz::FuzzVariant variant(data[0]);
    const cv3::TDefineValues define = cv3::SetupDefineValue(variant.flash);
    const std::size_t eeprom = std::min(size - 1, cv3::kEepromImageSize);
    std::vector<std::uint8_t> file(data + 1, data + 1 + eeprom);
    if (size - 1 > eeprom) {
        file.resize(cv3::UploadedFlashOffset(define));
        file.insert(file.end(), data + 1 + eeprom, data + size);
    }
    if (file.size() > cv3::kUploadedImageSize) return 0;

    const cv3::TRawCheckReport report =
        cv3::CheckUploadedImage(cv3::SplitUploadedImage(file, define), variant.menu, define, variant.lastAntenna);
    if (report.missing != cv3::kUploadedImageSize - file.size()) std::abort();
    for (const auto& [checks, imageSize] : {std::pair{&report.eeprom.checks, cv3::kEepromImageSize},
                                            std::pair{&report.flash.checks, std::size_t{define.IMAGE_SIZE}}})
        for (const cv3::TImageCheck& check : *checks)
            if (check.offset >= imageSize) std::abort();
    if (report.tvServices < 0 || report.radioServices < 0 ||
        report.tvServices + report.radioServices > cv3::kMaxServices || report.transportStreams < 0 ||
        report.transportStreams > cv3::kMaxTransportStreams || report.providers < 0 ||
        report.providers > cv3::kMaxProviders || report.networks < 0 || report.networks > cv3::kMaxNetworks ||
        report.favorites.size() != cv3::kFavoriteGroups)
        std::abort();
    for (const auto& group : report.favorites) {
        if (group.size() != define.FAV_LIST_NUM) std::abort();
        for (const std::uint16_t count : group)
            if (count > cv3::kMaxFavorites) std::abort();
    }
    (void)report.eeprom.Describe(), (void)report.flash.Describe();
    return 0;
}
