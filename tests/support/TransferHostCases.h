// The ways a transfer export can end in a host, as one table of runs: a child `cv3-test-host` that
// installs no message sink, its "Com1" a name in a directory of the test's own (never a real port),
// with a scripted receiver on a pseudo-terminal behind it where the row needs one. Whatever the
// child shows (nothing, or windows on the display the test process names), every row returns 2 with
// the cause in CV3GetLastError() and in bounded time.
#pragma once

#include "support/PtyPair.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cv3::test {

struct TransferHostCase {
    enum class Port { Missing, NotATerminal, Receiver };
    const char* name;
    const char* exportName;  // the host's command: "upload" or "download"
    Port port;
    int speed;
    std::string file;  // in the test's directory; "no/..." lies in a directory that does not exist
    std::function<void(PtyPair&)> receiver;
    std::string error;  // part of CV3GetLastError(); "" for none at all
    std::string stderrText;
};

// The table for the test directory `dir`, in which its devices directory and input file are made.
class TransferHostCases {
public:
    explicit TransferHostCases(const std::filesystem::path& dir);

    const std::vector<TransferHostCase>& Cases() const { return cases_; }

    // Runs the host for `c` and returns what it printed. `watch` (when set) runs while the host does,
    // after the receiver's script: what a person at the screen does.
    CommandResult Run(const TransferHostCase& c, const std::function<void()>& watch = nullptr) const;

private:
    std::filesystem::path dir_;
    std::filesystem::path devices_;
    std::vector<TransferHostCase> cases_;
};

// The host's output as the row expects it: 2, then CV3GetLastError() naming the cause.
void ExpectReported(const TransferHostCase& c, const CommandResult& r);

}  // namespace cv3::test
