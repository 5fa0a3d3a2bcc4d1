#include "convert/RoundTrip.h"

#include "channel/TnfReader.h"
#include "channel/TnfWriter.h"
#include "convert/RawToTnf.h"
#include "image/UploadedImage.h"

namespace cv3 {

std::unique_ptr<ChannelModel> RoundTripModel(const ChannelModel& model, const TReceiverVariant& variant) {
    auto sent = std::make_unique<ChannelModel>(model);
    const TPreparedImages prepared = PrepareReceiverImages(*sent, variant);
    const std::vector<std::uint8_t> upload =
        MakeUploadedImage(prepared.images.config, prepared.images.service.image, prepared.defines);
    const auto back = RawImagesToModel(SplitUploadedImage(upload, prepared.defines), variant.pMenuType,
                                       prepared.defines, variant.lastAntenna);
    // The TNF file written of it reads back with the format's own changes (blank names, type codes).
    auto read = MakeChannelModel();
    DataFileToBuffer(SaveDataFile(*back), *read);
    return read;
}

}  // namespace cv3
