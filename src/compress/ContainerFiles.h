// The container's file mode, the one place where the compress room meets files: the input file as a
// stream (regular files only, an open never blocks: toolkit/FileBytes.h) and the output written
// through a temporary file that takes the target's place only when committed (toolkit/AtomicFile.h).
//
// Thread-safety: a stream may be used by one thread at a time.
#pragma once

#include "compress/Stream.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FileBytes.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace cv3 {

// A regular file read as a stream; writing fails.
class TInputFileStream final : public TStream {
public:
    // IsOpen() tells whether the open worked and Failure() why not.
    explicit TInputFileStream(const std::filesystem::path& file) : file_(file) {}

    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& Failure() const { return file_.Failure(); }

    std::int64_t Size() override { return file_.Size(); }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Read(void* data, std::int64_t count) override;
    std::int64_t Write(const void*, std::int64_t) override { return -1; }

private:
    InputFile file_;
};

// An output file written from its start as a stream: Commit() puts it in place; destroyed before
// that, it leaves an earlier file at the name untouched. Reading and seeking fail, except asking
// the position.
class TOutputFileStream final : public TStream {
public:
    // Throws std::runtime_error naming the file when it cannot be created (toolkit/AtomicFile.h).
    explicit TOutputFileStream(const std::filesystem::path& file) : file_(file) {}

    std::int64_t Size() override { return written_; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Read(void*, std::int64_t) override { return -1; }
    // Writes all `count` bytes, or returns 0 when the write failed.
    std::int64_t Write(const void* data, std::int64_t count) override;

    // Throws std::runtime_error naming the file on failure, the earlier file kept.
    void Commit() { file_.Commit(); }

private:
    AtomicFile file_;
    std::int64_t written_ = 0;
};

}  // namespace cv3
