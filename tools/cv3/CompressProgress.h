// How pack and unpack run the component, and their progress line: the component's "(LZH) Bytes in :
// ..." captions with the share of the input done and the time left, redrawn in place on stderr at
// most about six times a second, and only for large inputs on a terminal (not with -q).
#pragma once

#include "TerminalStyle.h"

#include "compress/Lzrw1.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace cv3::cli {

class CompressProgress {
public:
    // Shows progress for `lzrw1` when its input (of `inputSize` bytes) is large and stderr is a terminal.
    CompressProgress(Tlzrw1& lzrw1, std::uintmax_t inputSize);
    // Clears the line if one was drawn.
    ~CompressProgress();
    CompressProgress(const CompressProgress&) = delete;
    CompressProgress& operator=(const CompressProgress&) = delete;

    // The line for `caption` when `done` of `total` input bytes took `elapsed` seconds:
    // "<caption>  42%  0:05 left" (exposed for tests).
    static std::string Line(const std::string& caption, std::uintmax_t done, std::uintmax_t total, double elapsed);

private:
    void Show(const std::string& caption);

    const TerminalStyle style_ = TerminalStyle::FromEnvironment();
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::uintmax_t inputSize_ = 0;
    std::chrono::steady_clock::time_point last_{};
    std::size_t shown_ = 0;
    bool drawn_ = false;
};

enum class FileOperation { Pack, Unpack };

// Runs `operation` of `lzrw1` from `input` ("-" for stdin) to `output` ("-" or "/dev/stdout" for
// stdout) for pack and unpack: refuses an existing output unless `force`, shows the progress line
// and reports the result with the coding used on stdout (on stderr when the output is stdout).
void RunFileOperation(Tlzrw1& lzrw1, FileOperation operation, const std::string& input, const std::string& output,
                      bool force);

}  // namespace cv3::cli
