// TStream: the byte stream that the container reads and writes in stream mode, with its memory
// implementations (the file ones, for file mode, are in compress/ContainerFiles.h).
//
// A stream has a size, a position, and reads and writes at the position. Failures are results, not
// exceptions: the container turns them into its own messages.
//
// Thread-safety: a stream may be used by one thread at a time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace cv3 {

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
public:
    virtual ~TStream() = default;

    // The total size in bytes, or -1 when it cannot be found.
    virtual std::int64_t Size() = 0;
    // Moves the position; returns the new position, or -1 (position unchanged) on failure.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    // Reads up to count bytes at the position; returns the number read (fewer only at the end of
    // the stream), or -1 on failure.
    virtual std::int64_t Read(void* data, std::int64_t count) = 0;
    // Writes count bytes at the position; returns the number written (fewer on failure).
    virtual std::int64_t Write(const void* data, std::int64_t count) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::Current); }
};

// A growable stream in memory. Writing beyond the end extends it.
class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Read(void* data, std::int64_t count) override;
    std::int64_t Write(const void* data, std::int64_t count) override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // Hands over the content and leaves the stream empty.
    std::vector<std::uint8_t> TakeBytes();
    // Makes room for `size` bytes in all, so that writing up to there allocates nothing.
    void Reserve(std::size_t size) { bytes_.reserve(size); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// A stream that reads bytes which stay the caller's (and must outlive it), without copying them.
// Writing fails.
class TBorrowedMemoryStream final : public TStream {
public:
    explicit TBorrowedMemoryStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Read(void* data, std::int64_t count) override;
    std::int64_t Write(const void*, std::int64_t) override { return 0; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace cv3
