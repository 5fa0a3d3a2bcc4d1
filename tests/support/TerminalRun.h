// Running cv3 with its stderr on a pseudo-terminal, as a user at a terminal runs it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cv3::test {

struct TerminalResult {
    std::string terminal;  // what the terminal received
    int exitCode = -1;
};

// Runs cv3 with `args` in `dir`, stderr on a fresh pseudo-terminal (stdin and stdout /dev/null, or
// stdin the terminal too when `stdinTerminal`), the environment changed by `environment`: "NAME=value"
// sets, "NAME" unsets. A run past one minute is killed and fails the test.
TerminalResult RunCv3OnTerminal(const std::vector<std::string>& args, const std::filesystem::path& dir,
                                const std::vector<std::string>& environment = {}, bool stdinTerminal = false);

}  // namespace cv3::test
