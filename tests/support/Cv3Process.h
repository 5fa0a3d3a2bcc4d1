// The cv3 tool running beside a test (an emulated receiver, a transfer to interrupt): started at
// once, its stdout and stderr collected in files that the test can watch while it runs.
#pragma once

#include "support/TestSupport.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace cv3::test {

// Another program built with cv3 (the test host), by its file name; or any program (a copy of cv3
// placed elsewhere) by its absolute path.
struct BuiltProgram {
    std::string name;
};

class Cv3Process {
public:
    // Starts cv3 with `args` in `workDir` (when given); stdin is /dev/null.
    explicit Cv3Process(const std::vector<std::string>& args, const std::filesystem::path& workDir = {});
    // The same for another built program.
    Cv3Process(const BuiltProgram& program, const std::vector<std::string>& args,
               const std::filesystem::path& workDir = {});
    // A process still running is killed and reaped: no test leaves one behind.
    ~Cv3Process();
    Cv3Process(const Cv3Process&) = delete;
    Cv3Process& operator=(const Cv3Process&) = delete;

    // The first line of its stdout, once written; "" when none came within `limit` or it ended first.
    std::string FirstLine(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Whether `text` appears on its stderr within `limit`.
    bool StderrShows(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(60));
    void Signal(int signal);
    // Its process id while it runs.
    pid_t Pid() const { return pid_; }
    // Waits for the end (killing it after `limit`) and returns its exit code and output.
    CommandResult Wait(std::chrono::milliseconds limit = std::chrono::seconds(240));

private:
    std::string Read(const std::filesystem::path& file) const;

    pid_t pid_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
    CommandResult result_;
};

}  // namespace cv3::test
