// Atomic output on Windows: ".<name>.XXXXXX" created with CREATE_NEW beside the target (so nothing
// planted at that name, a reparse point least of all, is ever opened), flushed and closed, then
// moved over the target with MoveFileExA (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH; a
// kept target without MOVEFILE_REPLACE_EXISTING, so a file that appeared meanwhile stays; a backed-up
// one with ReplaceFileA, which moves the old file to its backup name). A link at
// the target's name is replaced, not followed. Paths are the host's ANSI strings.
#include "toolkit/AtomicFile.h"

#include "toolkit/AtomicFileNames.h"
#include "toolkit/TemporaryNames.h"
#include "toolkit/Win32Error.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace cv3 {

struct AtomicFile::Platform {
    std::string temp;  // the temporary file's path, while it exists
    std::unique_ptr<TemporaryName> listed;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool inPlace = false;
    bool keep = false;
    bool backup = false;
    bool committed = false;
};

namespace {

[[noreturn]] void Fail(const std::filesystem::path& target, const char* what, DWORD error) {
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        throw std::runtime_error(target.string() + " appeared while it was written; it is not replaced");
    throw std::runtime_error(Win32FileError(what, target, error));
}

enum class Existing { None, Regular, Device, Refused };

// What is at `target` now, without following a link there.
Existing Examine(const std::filesystem::path& target) {
    const HANDLE handle = CreateFileA(target.string().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Existing::None;
    Existing existing = Existing::Regular;
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE)
        existing = Existing::Device;
    else if (type != FILE_TYPE_DISK ||
             (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
        existing = Existing::Refused;
    CloseHandle(handle);
    return existing;
}

}  // namespace

bool WrittenInPlace(const std::filesystem::path& target) {
    return target == "/dev/stdout" || Examine(target) == Existing::Device;
}

AtomicFile::AtomicFile(std::filesystem::path target)
    : target_(std::move(target)), platform_(std::make_unique<Platform>()) {
    Platform& p = *platform_;
    if (target_ == "/dev/stdout") {
        if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &p.file, 0,
                             FALSE, DUPLICATE_SAME_ACCESS))
            Fail(target_, "cannot write", GetLastError());
        p.inPlace = true;
        return;
    }
    const Existing existing = Examine(target_);
    if (existing == Existing::Refused)
        throw std::runtime_error(target_.string() + ": not a regular file; it is never replaced");
    if (existing == Existing::Device) {
        p.file = CreateFileA(target_.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (p.file == INVALID_HANDLE_VALUE) Fail(target_, "cannot open", GetLastError());
        p.inPlace = true;
        return;
    }
    p.keep = IsKept(target_);
    p.backup = IsBackedUp(target_);
    const std::string name = target_.filename().string();
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && error == ERROR_FILE_EXISTS; ++attempt) {
        p.temp = (target_.parent_path() / TemporaryNameFor(name)).string();
        p.file = CreateFileA(p.temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = p.file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (p.file == INVALID_HANDLE_VALUE) {
        p.temp.clear();
        Fail(target_, "cannot create", error);
    }
    p.listed = std::make_unique<TemporaryName>(p.temp);
}

AtomicFile::~AtomicFile() {
    if (!platform_->committed) Discard();
}

void AtomicFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // WriteFile takes at most a DWORD at a time.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(platform_->file, bytes, want, &written, nullptr)) Fail(target_, "cannot write", GetLastError());
        bytes += written;
        size -= written;
    }
}

void AtomicFile::Commit() {
    Platform& p = *platform_;
    if (p.inPlace) {
        const BOOL closed = CloseHandle(std::exchange(p.file, INVALID_HANDLE_VALUE));
        p.committed = true;
        if (!closed) Fail(target_, "cannot write", GetLastError());
        return;
    }
    if (!FlushFileBuffers(p.file)) Fail(target_, "cannot write", GetLastError());
    // The file is closed before it takes the target's place, so a failed close keeps the old file.
    if (!CloseHandle(std::exchange(p.file, INVALID_HANDLE_VALUE))) Fail(target_, "cannot write", GetLastError());
    if (p.backup && Examine(target_) == Existing::Regular) {
        // ReplaceFileA moves the old file to the backup name (replacing an older backup) as the new
        // one takes its place.
        const std::string backup = BackupNameFor(target_.string());
        if (!ReplaceFileA(target_.string().c_str(), p.temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                          nullptr, nullptr))
            Fail(target_, "cannot back up", GetLastError());
    } else {
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (p.keep ? 0 : MOVEFILE_REPLACE_EXISTING);
        if (!MoveFileExA(p.temp.c_str(), target_.string().c_str(), flags)) Fail(target_, "cannot write", GetLastError());
    }
    p.listed.reset();
    p.temp.clear();
    p.committed = true;
}

void AtomicFile::Discard() noexcept {
    Platform& p = *platform_;
    if (p.file != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(p.file, INVALID_HANDLE_VALUE));
    if (!p.temp.empty()) DeleteFileA(p.temp.c_str());
    p.temp.clear();
    p.listed.reset();
}

}  // namespace cv3
