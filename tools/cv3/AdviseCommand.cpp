// cv3 advise: which coding the mode advice recommends for a file.
#include "Command.h"

#include "compress/Lzrw1.h"

#include <cstdio>

namespace cv3::cli::advise_command {
namespace {

struct AdviseOptions {
    std::string input;
    std::int32_t threshold = 40;
};

void Setup(CLI::App& tool) {
    // The options are shared with the callback because CLI11 fills them and runs it during
    // parsing, after Setup has returned; a plain local would be gone by then.
    auto options = std::make_shared<AdviseOptions>();
    auto* advise = tool.add_subcommand("advise", "print the coding the mode advice recommends for a file");
    advise->add_option("IN", options->input, "file to examine")->required();
    advise->add_option("--threshold", options->threshold,
                       "the fast coding is recommended when it shrinks the samples below this percentage")
        ->capture_default_str();
    advise->callback([options] {
        RequireReadable(options->input);
        Tlzrw1 lzrw1;
        lzrw1.InputFile = options->input;
        lzrw1.Threshold = options->threshold;
        // The returned mode is dropped here: the printed answer is the component's caption, read
        // after this call. Both settings above have to be in place before it.
        lzrw1.Advise();
        std::printf("%s\n", lzrw1.Caption().c_str());
    });
}

const Registrar registrar(62, "advise", Setup);

}  // namespace
}  // namespace cv3::cli::advise_command
