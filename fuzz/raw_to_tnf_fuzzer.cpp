// Converts the fuzzed bytes, taken as an uploaded image file, into a TNF channel list for every flash
// variant, to ensure the raw image reader never reads outside its images and never fills the channel
// model beyond its tables, whatever addresses and counts the bytes hold, and that the writer can put
// out whatever the reader took in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "SilentSink.h"
#include "convert/RawToTnf.h"
#include "channel/TnfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cv3::fuzz::Silence();
    if (size > cv3::kUploadedImageSize) return 0;
    const std::span<const std::uint8_t> file(data, size);
    for (std::uint8_t flash = 0; flash <= 7; ++flash) {
        const cv3::TDefineValues define = cv3::SetupDefineValue(flash);
        const std::uint8_t menu = flash == 7 ? 3 : flash;  // every menu variant is met too
        const auto model = cv3::RawImagesToModel(cv3::SplitUploadedImage(file, define), menu, define, 31);
        const cv3::DTServiceTable& services = model->services;
        if (services.wTVNum + services.wRadioNum > cv3::kMaxServices ||
            model->transportStreams.wTSNum > cv3::kMaxTransportStreams ||
            model->networks.wNetworkNum > cv3::kMaxNetworks || model->providers.wProviderNum > cv3::kMaxProviders)
            std::abort();
        for (const auto& group : model->favorites.wFavNum)
            for (const std::uint16_t count : group)
                if (count > cv3::kMaxFavorites) std::abort();
        (void)cv3::SaveDataFile(*model);
    }
    return 0;
}
