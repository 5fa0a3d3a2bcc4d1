/*
 * Backs both memory streams with one pair of helpers that take the position by reference, so the
 * owning and the borrowing stream seek and read by the same rules. A position may lie beyond the
 * end: reading there yields 0 bytes, and only a write to the owning stream turns the gap into real
 * bytes.
 */
#include "compress/Stream.h"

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
    // Base is never negative, so neither test can overflow, as adding first could. With 10 bytes
    // and origin End, offset -10 gives position 0 and -11 is refused.
    if (offset < -base || offset > std::numeric_limits<std::int64_t>::max() - base) return -1;
    position = static_cast<std::size_t>(base + offset);
    return base + offset;
}

std::int64_t ReadWithin(std::size_t& position, std::span<const std::uint8_t> bytes, void* data, std::int64_t count) {
    if (count < 0) return -1;
    // Subtracting unconditionally would wrap for a position past the end, such as 12 in 10 bytes.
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
        // Zero-fills any gap: with 4 bytes and position 6, writing 3 makes bytes 4 and 5 zero and
        // the size 9.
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
    // Otherwise the next write would put that many zeros before its data.
    position_ = 0;
    return std::exchange(bytes_, {});
}

}  // namespace cv3
