// cv3 tnf2tdf: a TNF channel list to the receiver's download file, by the same pipeline as the
// TnfToTDF export (working files in the current directory, the encoder library beside cv3).
#include "ChannelListInput.h"
#include "Command.h"

#include "convert/TfrmTnfToTdf.h"

#include <cstdio>
#include <memory>

namespace cv3::cli {
namespace {

void Run(const ConversionOptions& o) {
    o.Check();
    // The list is checked and read once before the pipeline runs: its faults are reported with the
    // file's name, and a list that would lose data is refused.
    ReadChannelList(o.in);
    RefuseFaultyList(o.in, LintLimits(o.variant, true), o.force);
    TfrmTnfToTdf frmTnfToTdf;
    frmTnfToTdf.Init(o.in.c_str(), o.out.c_str(), o.variant.MenuType(), o.variant.FlashType(), o.variant.AntennaFlag(),
                     o.variant.SystemId());
    const TTnfToTdfSummary summary = frmTnfToTdf.Running();
    std::printf("%s: menu variant %d, flash variant %d, %d antenna slots, system id $%08X\n", o.in.c_str(),
                o.variant.menu, o.variant.flash, o.variant.antennas, o.variant.SystemId());
    // The warning itself went to stderr when the image was built; the report says what it cost.
    std::printf("services written: %u of %u TV, %u of %u radio%s\n", summary.wTVNum, summary.wTVInList,
                summary.wRadioNum, summary.wRadioInList,
                summary.servicesExcluded ? " (the rest were left out: the flash image has no room for them)" : "");
    std::printf("download file %s: %llu bytes\n", o.out.c_str(), static_cast<unsigned long long>(summary.outputSize));
}

void Setup(CLI::App& tool) {
    auto options = std::make_shared<ConversionOptions>();
    auto* command = tool.add_subcommand(
        "tnf2tdf", "convert a TNF channel list into the receiver's download file (the working files Config.raw, "
                   "Service.raw and tovix.cfg are made in the current directory and removed again)");
    options->AddTo(*command, "TNF channel list", "download file to write", true);
    command->callback([options] { Run(*options); });
}

const Registrar registrar(30, Setup);

}  // namespace
}  // namespace cv3::cli
