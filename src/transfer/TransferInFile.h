// The file a download sends: opened read-only (its permissions are never changed) and read piece by
// piece at the offsets the receiver asks for, so memory use stays one chunk whatever its size.
//
// Opening and reading are the platform's (TransferInFile.<platform>.cpp).
//
// Thread-safety: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace cv3 {

class TransferInFile {
public:
    // Opens `name` for reading. Throws std::runtime_error ("cannot read <name>: <reason>") when it
    // cannot be opened or is not a regular file.
    explicit TransferInFile(const std::filesystem::path& name);
    ~TransferInFile();
    TransferInFile(const TransferInFile&) = delete;
    TransferInFile& operator=(const TransferInFile&) = delete;

    // The size at open, in bytes.
    std::int64_t Size() const { return size_; }
    // Reads up to `size` bytes at `offset`; fewer only at the end of the file. Throws
    // std::runtime_error naming the file when the read fails or the file was closed.
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* data, std::size_t size) const;
    void Close() noexcept;

    const std::filesystem::path& Name() const { return name_; }

private:
    std::filesystem::path name_;
    std::intptr_t handle_ = -1;  // the system's file handle (a descriptor, a HANDLE); -1 once closed
    std::int64_t size_ = 0;
};

}  // namespace cv3
