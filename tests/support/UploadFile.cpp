/*
 * Turns a channel model into the bytes of an upload file by passing a checked copy through the
 * image builders; the caller's model stays as it was.
 */
#include "support/UploadFile.h"

#include "image/ReceiverImages.h"
#include "channel/TnfReader.h"
#include "image/UploadedImage.h"

namespace cv3::test {

UploadFile MakeUploadFile(const ChannelModel& model, std::uint8_t menu, std::uint8_t flash, int lastAntenna) {
    const TDefineValues define = SetupDefineValue(flash);
    auto checked = std::make_unique<ChannelModel>(model);
    CheckData(checked->menu, define);
    TReceiverImages images = BuildReceiverImages(*checked, menu, define, lastAntenna, 0);
    UploadFile file;
    file.bytes = MakeUploadedImage(images.config, images.service.image, define);
    // Moved last, since the layout above still reads the flash image.
    file.service = std::move(images.service);
    return file;
}

}  // namespace cv3::test
