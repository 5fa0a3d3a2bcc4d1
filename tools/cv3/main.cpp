// cv3: the channel-data tool. Every operation of the library is a subcommand.
#include "Command.h"
#include "HelpFormatter.h"
#include "Reports.h"
#include "UsageHint.h"

#include "toolkit/About.h"
#include "toolkit/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace cv3::cli {
void InstallInterruptHandler();
}  // namespace cv3::cli

int main(int argc, char** argv) {
    using namespace cv3::cli;
    static cv3::StderrMessageSink sink("cv3");
    static QuietFilter filter(sink);
    cv3::SetMessageSink(&filter);
    InstallInterruptHandler();

    CLI::App tool{"cv3: channel lists, receiver images, download files and serial transfers for the "
                  "receiver family's channel data.",
                  "cv3"};
    tool.formatter(std::make_shared<HelpFormatter>());
    // The version ends cv3 where the parse meets the flag, as CLI11's own version flag does, but
    // without the exception that flag throws: unwinding the parse costs as much as the rest of
    // --version's work.
    tool.add_flag_callback(
            "-V,--version",
            [] {
                std::printf("cv3 %s\n", cv3::Version());
                std::exit(kExitOk);
            },
            "Display program version information and exit")
        ->configurable(false);
    tool.require_subcommand(1);
    tool.fallthrough(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    RegisterAll(tool, args);
    AddQuiet(tool);

    try {
        tool.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return tool.exit(e);
    } catch (const CLI::ParseError& e) {
        const std::string hint = UnknownWordHint(tool, args);
        std::fprintf(stderr, "cv3: %s\nTry \"cv3 --help\" for more information.\n", hint.empty() ? e.what() : hint.c_str());
        return kExitUsage;
    } catch (const FileFailure& e) {
        std::fprintf(stderr, "cv3: %s\n", e.what());
        return kExitFailed;
    } catch (const std::exception& e) {
        sink.ErrorBox(e.what());  // "cv3: error: <message>", a CR in it as a line break
        return kExitFailed;
    }
    return ExitCodeSet();
}
