#include "compress/Stream.h"

#include "toolkit/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <limits>
#include <utility>

namespace cv3 {

namespace {

// Seeking and reading within `size` bytes at `position`, for both memory streams.
std::int64_t SeekWithin(std::size_t& position, std::size_t size, std::int64_t offset, TSeekOrigin origin) {
    const std::int64_t base = origin == TSeekOrigin::Beginning ? 0
                              : origin == TSeekOrigin::Current ? static_cast<std::int64_t>(position)
                                                               : static_cast<std::int64_t>(size);
    if (offset < -base || offset > std::numeric_limits<std::int64_t>::max() - base) return -1;
    position = static_cast<std::size_t>(base + offset);
    return base + offset;
}

std::int64_t ReadWithin(std::size_t& position, std::span<const std::uint8_t> bytes, void* data, std::int64_t count) {
    if (count < 0) return -1;
    const std::size_t available = position < bytes.size() ? bytes.size() - position : 0;
    const std::size_t n = std::min(available, static_cast<std::size_t>(count));
    if (n > 0) std::memcpy(data, bytes.data() + position, n);
    position += n;
    return static_cast<std::int64_t>(n);
}

}  // namespace

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    return SeekWithin(position_, bytes_.size(), offset, origin);
}

std::int64_t TMemoryStream::Read(void* data, std::int64_t count) { return ReadWithin(position_, bytes_, data, count); }

std::int64_t TMemoryStream::Write(const void* data, std::int64_t count) {
    if (count <= 0) return count < 0 ? -1 : 0;
    const std::size_t n = static_cast<std::size_t>(count);
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Appending, the usual case, fills no bytes twice.
    if (position_ >= bytes_.size()) {
        bytes_.resize(position_);
        bytes_.insert(bytes_.end(), p, p + n);
    } else {
        if (bytes_.size() < position_ + n) bytes_.resize(position_ + n);
        std::memcpy(bytes_.data() + position_, p, n);
    }
    position_ += n;
    return count;
}

std::int64_t TBorrowedMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    return SeekWithin(position_, bytes_.size(), offset, origin);
}

std::int64_t TBorrowedMemoryStream::Read(void* data, std::int64_t count) {
    return ReadWithin(position_, bytes_, data, count);
}

std::vector<std::uint8_t> TMemoryStream::TakeBytes() {
    position_ = 0;
    return std::exchange(bytes_, {});
}

TFileStream::TFileStream(const std::filesystem::path& file) {
    OpenedInput input = OpenRegularFile(file);
    fd_ = input.fd;
    failure_ = std::move(input.reason);
}

TFileStream::~TFileStream() {
    // A file opened here is only read, so nothing is lost when closing it fails.
    if (owned_ && fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Size() {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    if (fd_ < 0) return -1;
    const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    return static_cast<std::int64_t>(::lseek(fd_, static_cast<off_t>(offset), whence));
}

std::int64_t TFileStream::Read(void* data, std::int64_t count) {
    if (fd_ < 0 || count < 0) return -1;
    // Short reads of pipes and terminals are joined, so that fewer bytes always mean the end.
    auto* p = static_cast<std::uint8_t*>(data);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Write(const void* data, std::int64_t count) {
    if (fd_ < 0 || count < 0) return -1;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += n;
    }
    return done;
}

}  // namespace cv3
