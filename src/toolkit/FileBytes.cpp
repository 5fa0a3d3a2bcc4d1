#include "toolkit/FileBytes.h"

#include "toolkit/FileError.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

namespace cv3 {
namespace {

constexpr std::size_t kChunk = 65536;

// `openFailure` words a failure to open: the two readers' callers report it differently.
std::vector<std::uint8_t> ReadUpTo(const std::filesystem::path& file, std::size_t limit, const char* openFailure) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(FileError(openFailure, file, errno));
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

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file) {
    return ReadUpTo(file, std::numeric_limits<std::size_t>::max(), "cannot read");
}

std::vector<std::uint8_t> ReadFileStart(const std::filesystem::path& file, std::size_t limit) {
    return ReadUpTo(file, limit, "cannot open");
}

}  // namespace cv3
