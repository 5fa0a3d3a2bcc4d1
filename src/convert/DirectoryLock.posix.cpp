// The directory lock on POSIX: a non-blocking flock on the current directory, opened O_DIRECTORY,
// after its mode and owner were checked.
#include "convert/DirectoryLock.h"

#include "image/CfgDescriptor.h"
#include "toolkit/FileError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace cv3 {

struct DirectoryLock::Platform {
    int directory;
    ~Platform() { ::close(directory); }  // closing releases the lock
};

namespace {

// Anyone may write it, or its group may and is not the process's own, or it belongs to another
// user (not root); a sticky bit keeps others from replacing what is not theirs.
bool OthersCanWrite(const struct stat& st) {
    if ((st.st_mode & S_ISVTX) != 0) return false;
    return (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid()) ||
           (st.st_uid != ::geteuid() && st.st_uid != 0);
}

}  // namespace

DirectoryLock::DirectoryLock(std::chrono::milliseconds wait) {
    const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) throw std::runtime_error(FileError("cannot open", kCurrentDirectory, errno));
    platform_.reset(new Platform{directory});  // in place: a moved copy would close the handle twice
    struct stat st {};
    if (::fstat(directory, &st) != 0) throw std::runtime_error(FileError("cannot open", kCurrentDirectory, errno));
    if (OthersCanWrite(st))
        throw std::runtime_error(CurrentDirectoryName() +
                                 " can be written by other users and has no sticky bit: the working files " +
                                 kConfigRawName + ", " + kServiceRawName + " and " + kDescriptorName +
                                 " cannot be protected there; run in a directory of your own");
    WaitForDirectoryLock(wait, [directory] {
        for (;;) {
            if (::flock(directory, LOCK_EX | LOCK_NB) == 0) return true;
            if (errno == EWOULDBLOCK) return false;
            if (errno != EINTR) throw std::runtime_error(FileError("cannot lock", kCurrentDirectory, errno));
        }
    });
}

DirectoryLock::~DirectoryLock() = default;

}  // namespace cv3
