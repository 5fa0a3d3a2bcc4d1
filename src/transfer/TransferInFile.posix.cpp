/*
 * Opens a regular file with POSIX calls, notes its size once and serves reads with pread, which
 * takes its own offset, so no read depends on an earlier one. The constructor, ReadAt and Close
 * share handle_. A negative value there means closed.
 */
#include "transfer/TransferInFile.h"

#include "toolkit/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace cv3 {

TransferInFile::TransferInFile(const std::filesystem::path& name) : name_(name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    handle_ = fd;
    if (fd < 0) throw std::runtime_error(FileError("cannot read", name, errno));
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;  // pieces at offsets need a regular file
    // The destructor does not run when a constructor throws, so the descriptor is closed here; the
    // error was saved first because close may change errno.
    if (error != 0) {
        Close();
        throw std::runtime_error(FileError("cannot read", name, error));
    }
    size_ = st.st_size;
}

TransferInFile::~TransferInFile() { Close(); }

std::size_t TransferInFile::ReadAt(std::int64_t offset, std::uint8_t* data, std::size_t size) const {
    if (handle_ < 0) throw std::runtime_error(FileError("cannot read", name_, EBADF));
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(static_cast<int>(handle_), data + done, size - done, offset + static_cast<std::int64_t>(done));
        // A signal interrupted the call before any byte was read; the same range is asked for
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(FileError("cannot read", name_, errno));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void TransferInFile::Close() noexcept {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

}  // namespace cv3
