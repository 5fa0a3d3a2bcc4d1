// cv3 unpack: a compressed container back into its file.
#include "Command.h"
#include "CompressProgress.h"

#include "compress/Lzrw1.h"


namespace cv3::cli::unpack_command {
namespace {

struct UnpackOptions {
    std::string input;
    std::string output;
    bool force = false;
};

// The codec object lives just for this call; RunFileOperation gets it with the direction, both
// names and the force flag.
void Run(const UnpackOptions& options) {
    Tlzrw1 lzrw1;
    RunFileOperation(lzrw1, FileOperation::Unpack, options.input, options.output, options.force);
}

void Setup(CLI::App& tool) {
    // Shared with the callback, because CLI11 writes the parsed values through references into
    // this object after Setup has returned.
    auto options = std::make_shared<UnpackOptions>();
    auto* unpack = tool.add_subcommand("unpack", "restore a file from the compressed container (either coding)");
    unpack->add_option("IN", options->input, "container to read (- for stdin)")->required();
    unpack->add_option("OUT", options->output, "file to write (- for stdout)")->required();
    AddForce(*unpack, options->force);
    unpack->callback([options] { Run(*options); });
}

const Registrar registrar(61, "unpack", Setup);

}  // namespace
}  // namespace cv3::cli::unpack_command
