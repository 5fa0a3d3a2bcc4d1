#include "image/ReceiverImages.h"

#include "image/CfgDescriptor.h"
#include "image/MenuConfigImage.h"
#include "toolkit/AtomicFile.h"

namespace cv3 {

TReceiverImages BuildReceiverImages(const ChannelModel& model, std::uint8_t pMenuType,
                                    const TDefineValues& defines, int lastAntenna, std::uint32_t pSYSTEMID) {
    TReceiverImages images;
    images.config = MakeMenuConfigRawData(model.menu, model.antennas, pMenuType, defines, lastAntenna);
    images.service = MakeServiceConfigRawData(model, defines);
    images.descriptor = MakeCFGFile(defines, pSYSTEMID);
    return images;
}

std::array<std::filesystem::path, 3> WriteReceiverImages(const std::filesystem::path& dir,
                                                         const TReceiverImages& images) {
    const std::array<std::filesystem::path, 3> paths = {dir / kConfigRawName, dir / kServiceRawName,
                                                        dir / kDescriptorName};
    const auto* descriptor = reinterpret_cast<const std::uint8_t*>(images.descriptor.data());
    const FileContent files[] = {{paths[0], images.config},
                                 {paths[1], images.service.image},
                                 {paths[2], std::span(descriptor, images.descriptor.size())}};
    WriteFilesAtomically(files);
    return paths;
}

}  // namespace cv3
