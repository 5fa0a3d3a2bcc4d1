// cv3 about: the about text and version.
#include "Command.h"

#include "interface/About.h"

#include <cstdio>

namespace cv3::cli {
namespace {

void Setup(CLI::App& tool) {
    auto* about = tool.add_subcommand("about", "show the library's about text and version");
    about->callback([] { std::printf("%s %s\n", kAboutCaption, Version()); });
}

const Registrar registrar(90, Setup);

}  // namespace
}  // namespace cv3::cli
