// cv3 tnf2tdf: a TNF channel list to the receiver's download file, by the same pipeline as the
// TnfToTDF export (working files in the current directory, the encoder library beside cv3). The
// pipeline runs in a private directory, so the user's own files of the working files' names stay
// untouched, and the encoder writes its output there; the output then takes its place like any
// other of cv3's, never replacing a file that appeared meanwhile unless --force.
#include "ChannelListInput.h"
#include "Command.h"
#include "Reports.h"

#include "PrivateDirectory.h"

#include "convert/TfrmTnfToTdf.h"
#include "encoder/DownloadFile.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FileBytes.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace cv3::cli::tnf2tdf_command {
namespace {

void Run(const ConversionOptions& o) {
    o.Check();
    // The list is checked and read once before the pipeline runs: its faults are reported with the
    // file's name, and a list that would lose data is refused.
    const ChannelListText list = LoadChannelList(o.in);
    ReadChannelList(list);
    RefuseFaultyList(list, LintLimits(o.variant, true), o.force);
    const std::string in = std::filesystem::absolute(o.in).string();
    TTnfToTdfSummary summary;
    std::vector<std::uint8_t> download;
    {
        const PrivateDirectory work(true);
        static constexpr const char* kEncoded = "download.tdf";
        TfrmTnfToTdf frmTnfToTdf;
        frmTnfToTdf.Init(in.c_str(), kEncoded, o.variant.MenuType(), o.variant.FlashType(), o.variant.AntennaFlag(),
                         o.variant.SystemId());
        summary = frmTnfToTdf.Running();
        download = ReadFileBytes(work.path() / kEncoded, kLargestDownloadFile);
    }
    WriteFileAtomically(o.out, download);
    Report("%s: menu variant %d, flash variant %d, %d antenna slots, system id $%08X\n", o.in.c_str(),
                o.variant.menu, o.variant.flash, o.variant.antennas, o.variant.SystemId());
    // The warning itself went to stderr when the image was built; the report says what it cost.
    Report("services written: %u of %u TV, %u of %u radio%s\n", summary.wTVNum, summary.wTVInList,
                summary.wRadioNum, summary.wRadioInList,
                summary.servicesExcluded ? " (the rest were left out: the flash image has no room for them)" : "");
    Report("download file %s: %llu bytes\n", o.out.c_str(), static_cast<unsigned long long>(summary.outputSize));
    if (summary.servicesExcluded && o.variant.strict) SetExitCode(kExitFailed);
}

void Setup(CLI::App& tool) {
    auto options = std::make_shared<ConversionOptions>();
    auto* command = tool.add_subcommand(
        "tnf2tdf", "convert a TNF channel list into the receiver's download file (the working files are made "
                   "in a private temporary directory)");
    options->AddTo(*command, "TNF channel list", "download file to write", true);
    command->callback([options] { Run(*options); });
}

const Registrar registrar(30, "tnf2tdf", Setup);

}  // namespace
}  // namespace cv3::cli::tnf2tdf_command
