// Builds the receiver images of a fuzzed variant from the fuzzed bytes read as a TNF file, to ensure
// that whatever channel list the reader accepts, the builders stay inside their images and every
// image they build passes its own verification, with a descriptor the encoder can parse.
//
// Input: one variant byte (FuzzVariant.h), then the TNF text.
#include "FuzzVariant.h"
#include "SilentSink.h"
#include "image/DefineValues.h"
#include "image/ImageVerification.h"
#include "image/ReceiverImages.h"
#include "channel/TnfReader.h"
#include "encoder/Descriptor.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cv3::fuzz::Silence();
    if (size == 0) return 0;
    const auto [flash, menu, lastAntenna] = cv3::fuzz::FuzzVariant(data[0]);
    const auto model = cv3::MakeChannelModel();
    try {
        if (!cv3::DataFileToBuffer({reinterpret_cast<const char*>(data + 1), size - 1}, *model)) return 0;
    } catch (const cv3::EConvertError&) {
        return 0;  // a field that does not convert: the reader's ordinary answer
    }
    const cv3::TDefineValues define = cv3::SetupDefineValue(flash);
    cv3::CheckData(model->menu, define);
    const cv3::TReceiverImages images = cv3::BuildReceiverImages(*model, menu, define, lastAntenna, 0x12345678);
    if (images.config.size() != cv3::kEepromImageSize || images.service.image.size() != define.IMAGE_SIZE ||
        !cv3::VerifyMenuConfigImage(images.config, menu, define, lastAntenna).ok() ||
        !cv3::VerifyServiceConfigImage(images.service.image, define).ok() ||
        !cv3::ParseDescriptor(images.descriptor, ".").descriptor)
        std::abort();
    return 0;
}
