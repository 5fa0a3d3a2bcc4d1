// cv3 pack: a file into the compressed container.
#include "Command.h"
#include "CompressProgress.h"

#include "compress/Lzrw1.h"

#include <string>

namespace cv3::cli::pack_command {
namespace {

// The initial values of mode and threshold are also what --help shows as defaults, since
// capture_default_str reads them from here.
struct PackOptions {
    std::string input;
    std::string output;
    std::string mode = "good";
    std::int32_t threshold = 40;
    bool force = false;
};

// Translates the options into settings of the compressor and leaves reading, writing and the
// --force rule to RunFileOperation.
void Run(const PackOptions& options) {
    Tlzrw1 lzrw1;
    // Whatever is neither "fast" nor "auto" falls through to Good. The IsMember check in Setup
    // lets only the three names get this far, so a new mode has to be added in both places.
    lzrw1.CompressMode = options.mode == "fast" ? TCompressMode::Fast
                         : options.mode == "auto" ? TCompressMode::Auto
                                                  : TCompressMode::Good;
    lzrw1.Threshold = options.threshold;
    RunFileOperation(lzrw1, FileOperation::Pack, options.input, options.output, options.force);
}

void Setup(CLI::App& tool) {
    // The callback holds a copy of this pointer, which keeps the option targets alive once Setup
    // has returned.
    auto options = std::make_shared<PackOptions>();
    auto* pack = tool.add_subcommand("pack", "pack a file into the compressed container (V3 form)");
    pack->add_option("IN", options->input, "file to pack (- for stdin)")->required();
    pack->add_option("OUT", options->output, "container to write (- for stdout)")->required();
    pack->add_option("--mode", options->mode, "coding: good (LZHUF), fast (LZRW1/KH) or auto (advised per input)")
        ->check(CLI::IsMember({"good", "fast", "auto"}))
        ->capture_default_str();
    pack->add_option("--threshold", options->threshold,
                     "auto: the fast coding is taken when it shrinks the samples below this percentage")
        ->capture_default_str();
    AddForce(*pack, options->force);
    pack->callback([options] { Run(*options); });
}

const Registrar registrar(60, "pack", Setup);

}  // namespace
}  // namespace cv3::cli::pack_command
