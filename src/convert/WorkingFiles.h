// The working files of the TnfToTDF pipeline: "Config.raw", "Service.raw" and "tovix.cfg" in the
// current directory, where the encoder reads them.
//
// The names are fixed, so nothing can protect them in a directory that other users can write and
// that has no sticky bit (another user could swap a file between its writing and the encoder's read):
// such a directory is refused. A directory is taken as others' to write when anyone may write it,
// when its group may and is not the process's own, or when it belongs to another user (not root).
//
// While a WorkingFiles object lives it holds the current directory's lock (convert/DirectoryLock.h),
// so that two pipelines in the same directory (in one process or in several) never overlap: the
// second waits for the first, at most kWorkingFilesLockWait (a lock held longer, by a stalled
// pipeline or by anyone who can open the directory, fails with a message naming the directory).
// Each file is written to a temporary file created exclusively in the directory and renamed to its
// fixed name (toolkit/AtomicFile.h), so a link planted under that name is replaced, never followed.
// Every file written is removed when the object goes, on success and failure alike, and is listed for
// removal on a fatal signal (toolkit/TemporaryNames.h).
//
// Thread safety: one object per pipeline; objects in different threads exclude each other.
#pragma once

#include "convert/DirectoryLock.h"
#include "image/CfgDescriptor.h"
#include "toolkit/TemporaryNames.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

inline constexpr std::chrono::milliseconds kWorkingFilesLockWait{30000};

class WorkingFiles {
public:
    // Checks the current directory and takes the lock, waiting at most `lockWait` for another
    // pipeline to release it. Throws std::runtime_error when the directory is others' to write or
    // cannot be opened or locked.
    explicit WorkingFiles(std::chrono::milliseconds lockWait = kWorkingFilesLockWait);
    // Removes the files written ("tovix.cfg", "Config.raw", "Service.raw", in that order) and
    // releases the lock.
    ~WorkingFiles();
    WorkingFiles(const WorkingFiles&) = delete;
    WorkingFiles& operator=(const WorkingFiles&) = delete;

    // Writes one working file (kConfigRawName, kServiceRawName or kDescriptorName); throws
    // std::runtime_error naming it.
    void Write(const char* name, std::span<const std::uint8_t> bytes);
    void Write(const char* name, std::string_view text);

private:
    DirectoryLock lock_;
    std::vector<std::string> written_;
    std::vector<std::unique_ptr<TemporaryName>> listed_;
};

}  // namespace cv3
