// Writing a file so that it is either wholly there or not changed at all.
//
// A regular target (or a new one) is written to a temporary file in the target's directory, synced,
// closed and renamed over the target; the directory is synced after. The temporary file is unnamed
// (O_TMPFILE) where the file system allows, so a process killed while writing leaves nothing; it is
// named for a moment only when replacing an existing file, and otherwise named ".<name>.XXXXXX" from
// the start, listed for removal on a fatal signal (toolkit/TemporaryNames.h). A symbolic link
// planted at the target's name is replaced, never followed. The output gets the permissions a plain
// create would give, 0666 less the umask, whatever an earlier file at the name had.
//
// A target that exists and is a character device or FIFO is written in place (an output named
// /dev/stdout or /dev/null is what the user asked for): there is nothing to replace, and a failed
// write cannot be undone. "/dev/stdout" is the process's standard output itself. Any other kind of
// existing non-regular file (directory, socket, block device) is refused, never replaced.
//
// Failures throw std::runtime_error naming the target and the system's reason.
//
// The platform part (AtomicFile.<platform>.cpp) is the class and WrittenInPlace; the names it uses
// and the sets of outputs are portable (AtomicFile.cpp, AtomicFileNames.h).
#pragma once

#include "toolkit/FileError.h"  // every writer reports its failures through it

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace cv3 {

// Writes `bytes` to `target` as described above.
void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& target, std::string_view text);

// Writes every file of a set to its temporary file first and renames them into place only when all
// were written, so a failure (a full disk) leaves the earlier set whole.
using FileContent = std::pair<std::filesystem::path, std::span<const std::uint8_t>>;
void WriteFilesAtomically(std::span<const FileContent> files);

// Whether an output at `target` is written in place, as described above ("/dev/stdout", an existing
// character device or FIFO).
bool WrittenInPlace(const std::filesystem::path& target);

// From now on, an AtomicFile for `target` never replaces a file that appears at that name while it
// is written: its commit fails with "already exists" instead. For a command told not to overwrite.
void KeepExisting(const std::filesystem::path& target);

// From now on, an AtomicFile for `target` that replaces a regular file keeps the old one as
// "<target>~" (an earlier backup of that name is replaced): the backup is linked in the moment before
// the new file takes the target's place, so a failure before then leaves both as they were.
void BackUpExisting(const std::filesystem::path& target);

// An output file being written: `Commit()` puts it in place; if the object is destroyed before
// `Commit()`, the temporary file is removed. For outputs written in pieces (streams, transfers).
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::filesystem::path& target() const { return target_; }

    // Appends `size` bytes; throws naming the target on failure.
    void Write(const void* data, std::size_t size);
    // Syncs, closes and renames into place; throws naming the target on failure, the old file kept.
    void Commit();
    // Closes and removes the temporary file (also done by the destructor when not committed).
    void Discard() noexcept;

private:
    struct Platform;  // the open file and its directory, as the platform holds them

    std::filesystem::path target_;
    std::unique_ptr<Platform> platform_;
};

}  // namespace cv3
