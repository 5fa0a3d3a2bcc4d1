// The subcommands that need a serial port, which the Windows build of cv3 does not have yet: each is
// listed, takes any arguments and fails at once, saying so.
#include "Command.h"

#include <string>

namespace cv3::cli {
namespace {

struct UnavailableCommand {
    const char* name;
    const char* description;
};

constexpr UnavailableCommand kCommands[] = {
    {"upload", "fetch the receiver's memory over the serial line"},
    {"download", "send a download file to the receiver over the serial line"},
    {"ports", "list the serial ports"},
    {"emulate", "an emulated receiver on a pseudo-terminal"},
};

void Setup(CLI::App& tool) {
    for (const UnavailableCommand& entry : kCommands) {
        auto* command = tool.add_subcommand(entry.name, std::string(entry.description) + " (not available on Windows yet)");
        command->prefix_command();
        const std::string name = entry.name;
        command->callback([name] {
            throw Failure("cv3 " + name + " is not available in the Windows build of cv3 yet: it has no serial port");
        });
    }
}

const Registrar registrar(60, Setup);

}  // namespace
}  // namespace cv3::cli
