// Opening an input file and reading it, or the start of it, into memory.
//
// Inputs are opened without waiting (a FIFO with no writer never blocks the open) and must be
// regular files: a pipe, FIFO or device has no size to check and may never end. Every whole-file
// read is capped at the largest file its format allows, so a wrong file costs no more memory than a
// right one. The platform part (FileBytes.<platform>.cpp) is `InputFile`; the readers are portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cv3 {

enum class SeekFrom { Beginning, Current, End };

// An input opened as described above, read from its start. Failures are results, not exceptions.
// Thread-safety: one thread at a time per object.
class InputFile {
public:
    // Never throws for the file's sake: IsOpen() tells whether it worked, Failure() why not.
    explicit InputFile(const std::filesystem::path& file);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    // The open itself failed, so it is no reading failure (a file of the wrong kind opened first).
    bool OpenFailed() const { return openFailed_; }
    // Why the last open or read failed: the system's reason, or "not a regular file".
    const std::string& Failure() const { return failure_; }

    // Reads up to `count` bytes at the position, fewer only at the end of the file; -1 on failure.
    std::int64_t Read(void* data, std::size_t count);
    // The file's size, or -1.
    std::int64_t Size();
    // Moves the position; the new position, or -1 (position unchanged).
    std::int64_t Seek(std::int64_t offset, SeekFrom from);

private:
    struct Handle;  // the platform's open file
    std::unique_ptr<Handle> handle_;
    bool openFailed_ = false;
    std::string failure_;
};

// Every byte of `file`, at most `largest` of them. Throws std::runtime_error ("cannot read <file>:
// <reason>") when it cannot be opened or read, and ("<file>: larger than <largest> bytes, ...") when
// it holds more.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, std::size_t largest);

// At most `limit` bytes from the start of `file`, for a reader that looks at a fixed-size image and
// must not load whatever else a wrong file holds. Throws std::runtime_error ("cannot open <file>:
// <reason>" or "cannot read <file>: <reason>").
std::vector<std::uint8_t> ReadFileStart(const std::filesystem::path& file, std::size_t limit);

}  // namespace cv3
