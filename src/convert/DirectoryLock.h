// The lock that keeps two TnfToTDF pipelines in one directory apart, and the check that the
// directory is fit for the fixed working-file names (convert/WorkingFiles.h).
//
// The platform part (DirectoryLock.<platform>.cpp) is the class: on POSIX an flock on the directory
// itself, after refusing a directory that others can write and that has no sticky bit; on Windows
// LockFileEx on a lock file in the directory. The bounded wait and the messages are portable.
//
// Thread safety: one object per pipeline; objects in different threads exclude each other.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace cv3 {

class DirectoryLock {
public:
    // Checks the current directory and takes its lock, waiting at most `wait` for another holder to
    // release it. Throws std::runtime_error when the directory is refused, cannot be opened or
    // locked, or is still locked after the wait.
    explicit DirectoryLock(std::chrono::milliseconds wait);
    // Releases the lock.
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    struct Platform;  // what is held open, as the platform holds it
    std::unique_ptr<Platform> platform_;
};

// Calls `tryLock` (true: taken; false: another holds it) until it takes the lock, for at most
// `wait`; then throws "<directory> is locked by another conversion (waited <wait> ms); ...".
void WaitForDirectoryLock(std::chrono::milliseconds wait, const std::function<bool()>& tryLock);

// "the current directory <path>", or "the current directory" when its path cannot be told: how the
// messages name the directory.
std::string CurrentDirectoryName();

// The name FileError gives the current directory in the reason of a failed open or lock.
inline constexpr const char* kCurrentDirectory = "the current directory";

}  // namespace cv3
