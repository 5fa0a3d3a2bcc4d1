/*
 * Carries out one conversion with the arguments kept in the object, so Init has to run before
 * Running. The working files are written only after the list is read and the images are built, so
 * a failure in either leaves none behind.
 */
#include "convert/TfrmTnfToTdf.h"

#include "channel/TnfReader.h"
#include "convert/EncoderBinding.h"
#include "convert/WorkingFiles.h"
#include "image/CfgDescriptor.h"
#include "image/ReceiverImages.h"

#include <filesystem>
#include <memory>

namespace cv3 {

void TfrmTnfToTdf::Init(const char* InName, const char* OutName, std::uint8_t MenuType, std::uint8_t FlashType,
                        std::uint8_t AntennaFlag, std::uint32_t SystemID) {
    InFileName = InName;
    OutFileName = OutName;
    pMenuType = MenuType;
    pFlashType = FlashType;
    pSYSTEMID = SystemID;
    LastAntenna = AntennaFlag == 0 ? 15 : 31;
}

TTnfToTdfSummary TfrmTnfToTdf::Running() {
    const std::unique_ptr<ChannelModel> model = MakeChannelModel();
    if (const TnfReadResult read = ReadTnfFile(InFileName, *model); !read.ok()) throw ETnfToTdf(read.error);
    const TPreparedImages prepared =
        PrepareReceiverImages(*model, {pMenuType, pFlashType, static_cast<int>(LastAntenna), pSYSTEMID});
    const TReceiverImages& images = prepared.images;

    // Lives until Running returns or throws, which keeps the files in place while the encoder
    // reads them.
    WorkingFiles files;
    files.Write(kConfigRawName, images.config);
    files.Write(kServiceRawName, images.service.image);
    files.Write(kDescriptorName, images.descriptor);
    CallEncodeTDF(kDescriptorName, OutFileName.empty() ? nullptr : OutFileName.c_str());

    TTnfToTdfSummary summary;
    // The list's counts exceed the image's when services were left out.
    summary.wTVInList = model->services.wTVNum;
    summary.wRadioInList = model->services.wRadioNum;
    summary.wTVNum = images.service.wTVNum;
    summary.wRadioNum = images.service.wRadioNum;
    summary.servicesExcluded = images.service.servicesExcluded;
    // With an error code file_size does not throw; if the size cannot be read, outputSize becomes
    // the largest 64-bit value.
    std::error_code ec;
    summary.outputSize = std::filesystem::file_size(OutFileName, ec);
    return summary;
}

}  // namespace cv3
