// cv3 tnf2tdf: a TNF channel list to the receiver's download file, by the same pipeline as the
// TnfToTDF export (working files in the current directory, the encoder library beside cv3).
#include "Command.h"

#include "convert/TfrmTnfToTdf.h"

#include <cstdio>
#include <memory>

namespace cv3::cli {
namespace {

struct Options {
    std::string in;
    std::string out;
    VariantOptions variant;
    bool force = false;
};

void Run(const Options& o) {
    RefuseExisting(o.out, o.force);
    TfrmTnfToTdf frmTnfToTdf;
    frmTnfToTdf.Init(o.in.c_str(), o.out.c_str(), o.variant.MenuType(), o.variant.FlashType(),
                     o.variant.antennas == 16 ? 0 : 1, o.variant.SystemId());
    const TTnfToTdfSummary summary = frmTnfToTdf.Running();
    std::printf("%s: menu variant %d, flash variant %d, %d antenna slots, system id $%08X\n", o.in.c_str(),
                o.variant.menu, o.variant.flash, o.variant.antennas, o.variant.SystemId());
    std::printf("services written: %u TV, %u radio%s\n", summary.wTVNum, summary.wRadioNum,
                summary.servicesExcluded ? " (some were left out: the image has no room for them)" : "");
    std::printf("download file %s: %llu bytes\n", o.out.c_str(), static_cast<unsigned long long>(summary.outputSize));
}

void Setup(CLI::App& tool) {
    auto options = std::make_shared<Options>();
    auto* command = tool.add_subcommand("tnf2tdf", "convert a TNF channel list into the receiver's download file");
    command->add_option("IN", options->in, "TNF channel list")->required();
    command->add_option("OUT", options->out, "download file to write")->required();
    options->variant.AddTo(*command, true, true);
    command->add_flag("--force", options->force, "overwrite an existing OUT");
    command->callback([options] { Run(*options); });
}

const Registrar registrar(30, Setup);

}  // namespace
}  // namespace cv3::cli
