// Inputs on POSIX: opened O_NONBLOCK (a FIFO without a writer never blocks) and checked with fstat.
#include "toolkit/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cv3 {

// Holds a descriptor that passed the constructor's checks; from then on the InputFile destructor
// closes it.
struct InputFile::Handle {
    int fd;
};

InputFile::InputFile(const std::filesystem::path& file) {
    // O_NOCTTY keeps a terminal given as input from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs this process executes.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        openFailed_ = true;
        failure_ = std::strerror(errno);
        return;
    }
    struct stat st {};
    // The check uses the open descriptor, not the path, so a rename in between cannot swap the
    // file. A rejected file falls through to the close below, leaving handle_ null and openFailed_
    // false.
    if (::fstat(fd, &st) != 0) {
        failure_ = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        // A read-only open of a directory succeeds, so errno holds no reason and EISDIR supplies
        // it.
        failure_ = std::strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        failure_ = "not a regular file";
    } else {
        handle_ = std::make_unique<Handle>(Handle{fd});
        return;
    }
    ::close(fd);
}

InputFile::~InputFile() {
    if (handle_) ::close(handle_->fd);  // read-only: nothing is lost if closing fails
}

std::int64_t InputFile::Read(void* data, std::size_t count) {
    if (!handle_) return -1;
    auto* p = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    // One read may return less than asked: 100 bytes may arrive as 60 and then 40. Only 0 means
    // the end.
    while (done < count) {
        const ssize_t n = ::read(handle_->fd, p + done, count - done);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failure_ = std::strerror(errno);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t InputFile::Size() {
    struct stat st {};
    if (!handle_ || ::fstat(handle_->fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t InputFile::Seek(std::int64_t offset, SeekFrom from) {
    if (!handle_) return -1;
    const int whence = from == SeekFrom::Beginning ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    return static_cast<std::int64_t>(::lseek(handle_->fd, static_cast<off_t>(offset), whence));
}

}  // namespace cv3
