// Writing a file so that it is either wholly there or not changed at all.
//
// The bytes go to a temporary file created exclusively in the target's directory, which is then
// renamed over the target. A failed or interrupted write never leaves a half-written file where a
// good one stood, and a symbolic link planted at the target's name is replaced, never followed.
#pragma once

#include "toolkit/FileError.h"  // every writer reports its failures through it

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace cv3 {

// Writes `bytes` to `target` as described above. Throws std::runtime_error naming the file (and the
// system's reason) when the file cannot be created, written or renamed.
void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& target, std::string_view text);

// An output file being written: `path()` is the temporary file; `Commit()` renames it over the
// target; if the object is destroyed before `Commit()`, the temporary file is removed. For outputs
// written in pieces (streams, transfers).
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return temp_; }
    const std::filesystem::path& target() const { return target_; }

    // Appends `size` bytes; throws naming the target on failure.
    void Write(const void* data, std::size_t size);
    // Flushes, closes and renames into place; throws naming the target on failure.
    void Commit();
    // Closes and removes the temporary file (also done by the destructor when not committed).
    void Discard() noexcept;

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace cv3
