#include "convert/TfrmTnfToTdf.h"

#include "image/CfgDescriptor.h"
#include "image/DefineValues.h"
#include "convert/EncoderBinding.h"
#include "image/ReceiverImages.h"
#include "channel/TnfReader.h"
#include "convert/WorkingFiles.h"
#include "toolkit/FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace cv3 {

TfrmTnfToTdf::~TfrmTnfToTdf() { CloseInFile(); }

void TfrmTnfToTdf::Init(const char* InName, const char* OutName, std::uint8_t MenuType, std::uint8_t FlashType,
                        std::uint8_t AntennaFlag, std::uint32_t SystemID) {
    CloseInFile();
    inName_ = InName;
    OpenedInput input = OpenRegularFile(InName);
    InFile = input.fd;
    inFailure_ = std::move(input.reason);
    pMenuType = MenuType;
    pFlashType = FlashType;
    OutFileName = OutName;
    pSYSTEMID = SystemID;
    LastAntenna = AntennaFlag == 0 ? 15 : 31;
}

void TfrmTnfToTdf::CloseInFile() noexcept {
    if (InFile >= 0) ::close(InFile);
    InFile = -1;
}

std::string TfrmTnfToTdf::ReadInFile() {
    std::string bytes;
    if (InFile < 0) return bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(InFile, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, static_cast<std::size_t>(n));
            if (bytes.size() > kLargestTnfFile) {
                inFailure_ = "larger than " + std::to_string(kLargestTnfFile) + " bytes, more than a file of its kind holds";
                return {};
            }
        } else if (n == 0) {
            return bytes;
        } else if (errno != EINTR) {
            // A file that cannot be read counts as empty, as one that cannot be opened.
            inFailure_ = std::strerror(errno);
            return {};
        }
    }
}

TTnfToTdfSummary TfrmTnfToTdf::Running() {
    struct CloseAtEnd {
        TfrmTnfToTdf& converter;
        ~CloseAtEnd() { converter.CloseInFile(); }
    } closeAtEnd{*this};
    const std::unique_ptr<ChannelModel> model = MakeChannelModel();

    const std::string text = ReadInFile();
    if (!DataFileToBuffer(text, *model)) {
        if (!inFailure_.empty()) throw ETnfToTdf("cannot read " + inName_ + ": " + inFailure_);
        throw ETnfToTdf(inName_ + ": " + std::string(kCorruptDataTable));
    }
    const TDefineValues defines = SetupDefineValue(pFlashType);
    CheckData(model->menu, pFlashType);
    const TReceiverImages images = BuildReceiverImages(*model, pMenuType, defines, LastAntenna, pSYSTEMID);

    WorkingFiles files;
    files.Write(kConfigRawName, images.config);
    files.Write(kServiceRawName, images.service.image);
    files.Write(kDescriptorName, images.descriptor);
    const bool haveOutput = OutFileName != nullptr && *OutFileName != '\0';
    CallEncodeTDF(kDescriptorName, haveOutput ? OutFileName : nullptr);

    TTnfToTdfSummary summary;
    summary.wTVInList = model->services.wTVNum;
    summary.wRadioInList = model->services.wRadioNum;
    summary.wTVNum = images.service.wTVNum;
    summary.wRadioNum = images.service.wRadioNum;
    summary.servicesExcluded = images.service.servicesExcluded;
    std::error_code ec;
    summary.outputSize = std::filesystem::file_size(OutFileName, ec);
    return summary;
}

}  // namespace cv3
