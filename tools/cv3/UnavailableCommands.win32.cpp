// The subcommand that needs a pseudo-terminal, which Windows does not have: it is listed, takes any
// arguments and fails at once, saying so.
#include "Command.h"

namespace cv3::cli::unavailable_command {
namespace {

void Setup(CLI::App& tool) {
    auto* command = tool.add_subcommand("emulate", "an emulated receiver on a pseudo-terminal (not available on Windows)");
    command->prefix_command();
    command->callback([] {
        throw Failure("cv3 emulate is not available in the Windows build of cv3: it needs a pseudo-terminal");
    });
}

const Registrar registrar(80, Setup);

}  // namespace
}  // namespace cv3::cli::unavailable_command
