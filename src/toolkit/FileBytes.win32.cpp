// Inputs on Windows: CreateFileA with the host's ANSI path, shared so that others may go on reading
// and writing; a disk file that is no directory is a regular file (a console, pipe or device is not).
#include "toolkit/FileBytes.h"

#include "toolkit/Win32Error.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cv3 {
struct InputFile::Handle {
    HANDLE file;
};

InputFile::InputFile(const std::filesystem::path& file) {
    const HANDLE handle = CreateFileA(file.string().c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        openFailed_ = true;
        failure_ = Win32Reason(GetLastError());
        return;
    }
    // FILE_FLAG_BACKUP_SEMANTICS opens a directory too, so that it is named as one.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        failure_ = "not a regular file";
    } else if (!GetFileInformationByHandle(handle, &info)) {
        failure_ = Win32Reason(GetLastError());
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure_ = std::strerror(EISDIR);
    } else {
        handle_ = std::make_unique<Handle>(Handle{handle});
        return;
    }
    CloseHandle(handle);
}

InputFile::~InputFile() {
    if (handle_) CloseHandle(handle_->file);  // read-only: nothing is lost if closing fails
}

std::int64_t InputFile::Read(void* data, std::size_t count) {
    if (!handle_) return -1;
    auto* p = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        // ReadFile takes at most a DWORD at a time.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_->file, p + done, want, &got, nullptr)) {
            failure_ = Win32Reason(GetLastError());
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t InputFile::Size() {
    LARGE_INTEGER size{};
    if (!handle_ || !GetFileSizeEx(handle_->file, &size)) return -1;
    return size.QuadPart;
}

std::int64_t InputFile::Seek(std::int64_t offset, SeekFrom from) {
    if (!handle_) return -1;
    const DWORD method = from == SeekFrom::Beginning ? FILE_BEGIN : from == SeekFrom::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(handle_->file, distance, &position, method)) return -1;
    return position.QuadPart;
}

}  // namespace cv3
