#include "toolkit/FileBytes.h"

#include "toolkit/FileError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace cv3 {
namespace {

constexpr std::size_t kChunk = 65536;

// `openFailure` words a failure to open: the two readers' callers report it differently.
std::vector<std::uint8_t> ReadUpTo(const std::filesystem::path& file, std::size_t limit, const char* openFailure) {
    const OpenedInput input = OpenRegularFile(file);
    const int fd = input.fd;
    if (fd < 0)
        throw std::runtime_error((input.openFailed ? openFailure : "cannot read") + (" " + file.string()) + ": " +
                                 input.reason);
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < limit) {
        const std::size_t got = bytes.size();
        const std::size_t want = std::min(limit - got, kChunk);
        bytes.resize(got + want);
        const ssize_t n = ::read(fd, bytes.data() + got, want);
        const int error = errno;
        bytes.resize(got + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n == 0) break;
        if (n < 0) {
            if (error == EINTR) continue;
            ::close(fd);
            throw std::runtime_error(FileError("cannot read", file, error));
        }
    }
    ::close(fd);  // read-only: nothing is lost if closing fails
    return bytes;
}

}  // namespace

OpenedInput OpenRegularFile(const std::filesystem::path& file) {
    OpenedInput input;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        input.openFailed = true;
        input.reason = std::strerror(errno);
        return input;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        input.reason = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        input.reason = std::strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        input.reason = "not a regular file";
    } else {
        input.fd = fd;
        return input;
    }
    ::close(fd);
    return input;
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, std::size_t largest) {
    std::vector<std::uint8_t> bytes = ReadUpTo(file, largest + 1, "cannot read");
    if (bytes.size() > largest)
        throw std::runtime_error(file.string() + ": larger than " + std::to_string(largest) +
                                 " bytes, more than a file of its kind holds");
    return bytes;
}

std::vector<std::uint8_t> ReadFileStart(const std::filesystem::path& file, std::size_t limit) {
    return ReadUpTo(file, limit, "cannot open");
}

}  // namespace cv3
