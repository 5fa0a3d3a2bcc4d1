// cv3 download: a download file to the receiver, in the pieces it asks for.
#include "Command.h"
#include "Reports.h"
#include "TransferRun.h"

#include "gui/Windows.h"
#include "transfer/TransferInFile.h"

#include <cstdio>

namespace cv3::cli::download_command {
namespace {

struct Options {
    std::string file;
    TransferOptions line;
};

void Run(const Options& o) {
    // Checked before the port opens: the receiver is never sent a file that cannot be read.
    RequireReadable(o.file);
    const std::int64_t size = TransferInFile(o.file).Size();
    o.line.Prepare();
    DownloadDialog dialog;
    o.line.Apply(dialog);
    dialog.SetFileName(o.file);
    const TransferOutcome outcome = RunTransfer(dialog, o.line, size, [&dialog] { return RequireWindows().ShowTransferWindow(dialog); });
    EndUnlessCompleted(outcome, "the receiver did not get the whole file");
    if (outcome.state == TransferOutcome::State::Completed) Report("%s: sent to the receiver\n", o.file.c_str());
}

void Setup(CLI::App& tool) {
    auto options = std::make_shared<Options>();
    auto* command = tool.add_subcommand("download", "PC → receiver: send a download file to the receiver over the serial line");
    command->add_option("FILE", options->file, "download file (cv3 tnf2tdf), sent as it is")->required();
    options->line.AddTo(*command);
    command->callback([options] { Run(*options); });
}

const Registrar registrar(72, "download", Setup);

}  // namespace
}  // namespace cv3::cli::download_command
