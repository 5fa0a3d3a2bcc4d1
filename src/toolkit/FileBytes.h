// Opening an input file and reading it, or the start of it, into memory.
//
// Inputs are opened without waiting (O_NONBLOCK: a FIFO with no writer never blocks the open) and
// must be regular files: a pipe, FIFO or device has no size to check and may never end. Every
// whole-file read is capped at the largest file its format allows, so a wrong file costs no more
// memory than a right one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cv3 {

// An input opened as described above: `fd`, or -1 and why not (`reason`: the system's reason, or
// "not a regular file"; `openFailed`: the open itself failed, so it is not a reading failure).
struct OpenedInput {
    int fd = -1;
    bool openFailed = false;
    std::string reason;
};
OpenedInput OpenRegularFile(const std::filesystem::path& file);

// Every byte of `file`, at most `largest` of them. Throws std::runtime_error ("cannot read <file>:
// <reason>") when it cannot be opened or read, and ("<file>: larger than <largest> bytes, ...") when
// it holds more.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, std::size_t largest);

// At most `limit` bytes from the start of `file`, for a reader that looks at a fixed-size image and
// must not load whatever else a wrong file holds. Throws std::runtime_error ("cannot open <file>:
// <reason>" or "cannot read <file>: <reason>").
std::vector<std::uint8_t> ReadFileStart(const std::filesystem::path& file, std::size_t limit);

}  // namespace cv3
