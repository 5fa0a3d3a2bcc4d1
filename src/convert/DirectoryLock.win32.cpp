// The directory lock on Windows: LockFileEx on the hidden lock file "tovix.lock" in the current
// directory, opened (never through a reparse point) shared by every pipeline and deleted when the
// last one closes it. Windows has no sticky bit and no mode bits to check: who may replace the
// working files is the directory's access control list, which the user's own folders keep to them.
#include "convert/DirectoryLock.h"

#include "toolkit/Win32Error.h"

#include <windows.h>

#include <stdexcept>

namespace cv3 {

struct DirectoryLock::Platform {
    HANDLE file;
    ~Platform() { CloseHandle(file); }  // closing releases the lock
};

namespace {

constexpr const char* kLockFileName = "tovix.lock";
// A lock file that its last holder is deleting refuses opens for a moment: tried this often.
constexpr int kPendingDeleteTries = 50;

}  // namespace

DirectoryLock::DirectoryLock(std::chrono::milliseconds wait) {
    for (int tries = 0;; ++tries) {
        const HANDLE file = CreateFileA(kLockFileName, GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            platform_.reset(new Platform{file});  // in place: a moved copy would close the handle twice
            break;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_DELETE_PENDING) || tries == kPendingDeleteTries)
            throw std::runtime_error(Win32FileError("cannot lock", kCurrentDirectory, error));
        Sleep(1);
    }
    const HANDLE file = platform_->file;
    WaitForDirectoryLock(wait, [file] {
        OVERLAPPED whole{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
            return true;
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
        throw std::runtime_error(Win32FileError("cannot lock", kCurrentDirectory, error));
    });
}

DirectoryLock::~DirectoryLock() = default;

}  // namespace cv3
