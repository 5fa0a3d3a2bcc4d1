// Standard input as a command's input, named "-" on the command line and "stdin" in messages.
#pragma once

#include "PrivateDirectory.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cv3::cli {

// Reads standard input to its end, in binary, passing each piece to `take`. Throws FileFailure
// ("stdin: ...") when standard input is a terminal (the data is meant to come from a pipe or a
// file), is closed, or cannot be read.
void ReadStandardInput(const std::function<void(std::string_view)>& take);

// A command's input file by name: for "-", standard input copied whole into a private temporary
// file (removed with it), so what reads its input by name (the library's converters) reads a pipe
// as it reads a file; any other name is the file itself, checked by RequireReadable.
class InputFile {
public:
    explicit InputFile(const std::string& name);

    // The file to read.
    const std::string& path() const { return path_; }
    // The name for messages: the name given, "stdin" for "-".
    const std::string& name() const { return name_; }

private:
    std::optional<PrivateDirectory> spool_;
    std::string name_;
    std::string path_;
};

}  // namespace cv3::cli
