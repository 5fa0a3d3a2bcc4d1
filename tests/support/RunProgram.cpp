// Running built programs (RunCv3, RunProgram in TestSupport.h); the Linux tests only.
#include "support/Cv3Process.h"
#include "support/TestSupport.h"

namespace cv3::test {

namespace fs = std::filesystem;

CommandResult RunCv3(const std::vector<std::string>& args, const fs::path& workDir) {
    return RunProgram(fs::path(CV3_BIN_DIR) / "cv3", args, workDir);
}

CommandResult RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& workDir) {
    return Cv3Process(BuiltProgram{program.string()}, args, workDir).Wait(std::chrono::hours(1));
}

}  // namespace cv3::test
