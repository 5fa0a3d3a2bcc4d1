// cv3 about: the about text and version, or with --gui the library's about box.
#include "Command.h"

#include "gui/Windows.h"
#include "toolkit/About.h"

#include <cstdio>

namespace cv3::cli::about_command {
namespace {

struct AboutOptions {
    bool gui = false;
};

void Run(const AboutOptions& options) {
    if (!options.gui) {
        std::printf("%s %s\n", kAboutCaption, Version());
        return;
    }
    RequireWindows().ShowAboutBox();
}

void Setup(CLI::App& tool) {
    static AboutOptions options;
    auto* about = tool.add_subcommand("about", "show the library's about text and version");
    about->add_flag("--gui", options.gui, "show the about box window instead; returns when its close box is pressed");
    about->callback([] { Run(options); });
}

const Registrar registrar(90, "about", Setup);

}  // namespace
}  // namespace cv3::cli::about_command
