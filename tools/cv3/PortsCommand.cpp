// cv3 ports: the serial ports present on this machine, and the names they answer to.
#include "Command.h"

#include "transfer/PermissionHint.h"
#include "serial/SerialPorts.h"
#include "toolkit/Messages.h"

#include <cstdio>
#include <memory>
#include <string>

namespace cv3::cli::ports_command {
namespace {

struct Options {
    // Stand-ins for /sys and /dev, so that tests can show the tool a machine of their making.
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
};

// Prints the whole table first and the warnings about ports that cannot be opened afterwards, so
// no warning splits the rows.
void Run(const Options& o) {
    const auto ports = ListSerialPorts(o.sysRoot, o.devRoot);
    // Finding no port is a normal result: the message replaces the table and the exit code is left
    // alone.
    if (ports.empty()) {
        std::printf("No serial ports found.\n");
        return;
    }
    std::printf("%-16s %-6s %-12s %s\n", "DEVICE", "NAME", "DRIVER", "DESCRIPTION");
    // An empty field would leave a gap in its row; the dash keeps four columns in each port's
    // line. The strings returned live until the printf call is over, so passing their c_str() is
    // valid.
    const auto orDash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    for (const auto& port : ports) {
        std::printf("%-16s %-6s %-12s %s\n", port.path.c_str(), orDash(port.comName).c_str(),
                    orDash(port.driver).c_str(), orDash(port.description).c_str());
        // The blank field of 16 matches the DEVICE column, which puts further names under their
        // port.
        for (const auto& name : port.byId) std::printf("%-16s also %s\n", "", name.c_str());
    }
    for (const auto& port : ports)
        if (!port.accessible) Messages().WarningBox(PermissionHint(port.path));
}

void Setup(CLI::App& tool) {
    auto options = std::make_shared<Options>();
    auto* command = tool.add_subcommand(
        "ports",
        "list the serial ports present: device, the name Com1..Com4 that opens it (a USB adapter "
        "/dev/ttyUSB<N-1> first, then /dev/ttyACM<N-1>, then /dev/ttyS<N-1>), kernel driver, USB "
        "description and stable /dev/serial/by-id names; any of these names opens the port where one is asked for; listing opens none");
    // The empty group name hides an option from --help while it still parses.
    command->add_option("--sys-root", options->sysRoot, "read the port list under this directory instead of /sys")
        ->group("");
    command->add_option("--dev-root", options->devRoot, "look for device files under this directory instead of /dev")
        ->group("");
    command->callback([options] { Run(*options); });
}

const Registrar registrar(70, "ports", Setup);

}  // namespace
}  // namespace cv3::cli::ports_command
