/*
 * Opens a disk file through the Win32 API, notes its size once and serves reads at explicit
 * offsets by passing an OVERLAPPED to a handle opened for synchronous use. The constructor, ReadAt
 * and Close share handle_, where -1, the value of INVALID_HANDLE_VALUE, means closed. Failures
 * leave through CannotRead, which throws.
 */
#include "transfer/TransferInFile.h"

#include "toolkit/Win32Error.h"

#include <windows.h>

#include <stdexcept>

namespace cv3 {

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

[[noreturn]] void CannotRead(const std::filesystem::path& name, DWORD error) {
    throw std::runtime_error(Win32FileError("cannot read", name, error));
}

}  // namespace

TransferInFile::TransferInFile(const std::filesystem::path& name) : name_(name) {
    // Others may read it meanwhile, never change it.
    const HANDLE file = CreateFileA(name.string().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) CannotRead(name, GetLastError());
    handle_ = reinterpret_cast<std::intptr_t>(file);
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD error = ERROR_SUCCESS;
    if (!GetFileInformationByHandle(file, &info))
        error = GetLastError();
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        error = ERROR_DIRECTORY;
    else if (GetFileType(file) != FILE_TYPE_DISK)
        error = ERROR_INVALID_PARAMETER;  // pieces at offsets need a regular file
    // The destructor does not run for a constructor that throws, so the handle is released here;
    // error already holds the code.
    if (error != ERROR_SUCCESS) {
        Close();
        CannotRead(name, error);
    }
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967296 + 5 = 4294967301.
    // Widening before the shift keeps the high half.
    size_ = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

TransferInFile::~TransferInFile() { Close(); }

std::size_t TransferInFile::ReadAt(std::int64_t offset, std::uint8_t* data, std::size_t size) const {
    if (handle_ == -1) CannotRead(name_, ERROR_INVALID_HANDLE);
    std::size_t done = 0;
    while (done < size) {
        const auto at = static_cast<std::uint64_t>(offset) + done;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!ReadFile(AsHandle(handle_), data + done, static_cast<DWORD>(size - done), &got, &position)) {
            // With a position given, a read that starts at the end fails with this code instead of
            // returning zero bytes; either way the caller gets what was read so far.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            CannotRead(name_, GetLastError());
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

void TransferInFile::Close() noexcept {
    if (handle_ != -1) CloseHandle(AsHandle(handle_));
    handle_ = -1;
}

}  // namespace cv3
