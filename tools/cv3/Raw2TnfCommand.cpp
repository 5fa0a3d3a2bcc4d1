// cv3 raw2tnf: an image file uploaded from the receiver becomes a TNF channel list.
#include "Command.h"
#include "Reports.h"

#include "convert/RawToTnf.h"

#include <cstdio>

namespace cv3::cli {
namespace {

void Run(const ConversionOptions& o) {
    o.Check();
    const auto model = RawToTnf(o.in, o.out, o.variant.MenuType(), o.variant.FlashType(), o.variant.AntennaFlag());
    Report("%s: %d TV and %d radio services, %d transport streams, %d providers, %d networks\n", o.out.c_str(),
                model->services.wTVNum, model->services.wRadioNum, model->transportStreams.wTSNum,
                model->providers.wProviderNum, model->networks.wNetworkNum);
}

void Setup(CLI::App& tool) {
    auto options = std::make_shared<ConversionOptions>();
    auto* command = tool.add_subcommand("raw2tnf", "convert an image file uploaded from the receiver into a TNF channel list");
    options->AddTo(*command, "uploaded image file (401408 bytes)", "TNF file to write", false);
    command->footer("The variants must be the receiver's own: the image file does not say which they are. Run "
                    "`cv3 raw check` on a fresh upload first.");
    command->callback([options] { Run(*options); });
}

const Registrar registrar(40, Setup);

}  // namespace
}  // namespace cv3::cli
