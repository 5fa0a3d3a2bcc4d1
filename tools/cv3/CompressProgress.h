// How pack and unpack run the component, and their progress line: the component's "(LZH) Bytes in : ..." captions redrawn in
// place on stderr, at most about six times a second, and only for large inputs on a terminal.
#pragma once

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

private:
    void Show(const std::string& caption);

    std::chrono::steady_clock::time_point last_{};
    bool drawn_ = false;
};

// Runs `operation` (Compress or Decompress) of `lzrw1`, whose InputFile and OutputFile are set, for
// pack and unpack: refuses an existing output unless `force`, shows the progress line and prints
// the result caption on stdout (on stderr when the output is "-" or "/dev/stdout", which stream it).
void RunFileOperation(Tlzrw1& lzrw1, std::int64_t (Tlzrw1::*operation)(), bool force);

}  // namespace cv3::cli
