/*
 * Turns a channel model into the receiver's two binary images and their descriptor text, checks
 * the images and writes the set to disk. Preparation runs in a fixed order: define values for the
 * flash type, menu adjustment, building, then verification, which throws before a caller gets
 * images that fail. The same define values and last antenna pass through building and checking, so
 * both work from one layout. Writing is a separate call that takes the images as they are and does
 * not verify them again.
 */
#include "image/ReceiverImages.h"

#include "image/CfgDescriptor.h"
#include "image/MenuConfigImage.h"
#include "toolkit/AtomicFile.h"

namespace cv3 {
namespace {

// The failed checks of one image, each line prefixed with the image's file name.
std::string Failures(const char* file, const TImageReport& report) {
    std::string text;
    // Wrapping the single check in a report of its own reuses Describe for the text; an image
    // without mismatches adds nothing.
    for (const TImageCheck& check : report.Mismatches())
        text += std::string(file) + ": " + TImageReport{{check}}.Describe();
    return text;
}

}  // namespace

void CheckData(TMenuConfigItem& menu, const TDefineValues& defines) {
    if (defines.noMenuBackground) menu.nMenuBackground = 0;
}

TReceiverImages BuildReceiverImages(const ChannelModel& model, std::uint8_t pMenuType,
                                    const TDefineValues& defines, int lastAntenna, std::uint32_t pSYSTEMID) {
    TReceiverImages images;
    images.config = MakeMenuConfigRawData(model.menu, model.antennas, pMenuType, defines, lastAntenna);
    images.service = MakeServiceConfigRawData(model, defines);
    images.descriptor = MakeCFGFile(defines, pSYSTEMID);
    return images;
}

TReceiverImageReports VerifyReceiverImages(const TReceiverImages& images, std::uint8_t pMenuType,
                                           const TDefineValues& defines, int lastAntenna) {
    TReceiverImageReports reports{VerifyMenuConfigImage(images.config, pMenuType, defines, lastAntenna),
                                  VerifyServiceConfigImage(images.service.image, defines)};
    // Both reports exist before either is tested, so one exception can name the failures of both
    // images.
    if (!reports.config.ok() || !reports.service.ok())
        throw EImageCheck("the built images fail their own checks:\n" + Failures(kConfigRawName, reports.config) +
                          Failures(kServiceRawName, reports.service));
    return reports;
}

TPreparedImages PrepareReceiverImages(ChannelModel& model, const TReceiverVariant& variant) {
    TPreparedImages prepared;
    prepared.defines = SetupDefineValue(variant.pFlashType);
    // Must precede the build, which reads model.menu; the change stays in the caller's model.
    CheckData(model.menu, prepared.defines);
    prepared.images = BuildReceiverImages(model, variant.pMenuType, prepared.defines, variant.lastAntenna,
                                          variant.pSYSTEMID);
    prepared.reports =
        VerifyReceiverImages(prepared.images, variant.pMenuType, prepared.defines, variant.lastAntenna);
    return prepared;
}

std::array<std::filesystem::path, 3> WriteReceiverImages(const std::filesystem::path& dir,
                                                         const TReceiverImages& images) {
    const std::array<std::filesystem::path, 3> paths = {dir / kConfigRawName, dir / kServiceRawName,
                                                        dir / kDescriptorName};
    // The descriptor is text, while the file list takes bytes, so it is viewed as bytes without a
    // copy.
    const auto* descriptor = reinterpret_cast<const std::uint8_t*>(images.descriptor.data());
    const FileContent files[] = {{paths[0], images.config},
                                 {paths[1], images.service.image},
                                 {paths[2], std::span(descriptor, images.descriptor.size())}};
    WriteFilesAtomically(files);
    return paths;
}

}  // namespace cv3
