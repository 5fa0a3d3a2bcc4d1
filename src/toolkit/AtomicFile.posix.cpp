// Atomic output on POSIX: an unnamed temporary file (O_TMPFILE, linked by linkat once complete)
// where the file system has them, otherwise ".<name>.XXXXXX" created exclusively; renameat into
// place (the old file first linked as its backup when asked), renameat2(RENAME_NOREPLACE) or a link
// for a kept target, then the directory synced.
#include "toolkit/AtomicFile.h"

#include "toolkit/AtomicFileNames.h"
#include "toolkit/TemporaryNames.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace cv3 {

struct AtomicFile::Platform {
    std::string name;  // the target's name in its directory
    std::string temp;  // the temporary file's name there, once it has one
    std::unique_ptr<TemporaryName> listed;
    int directory = -1;
    int fd = -1;
    bool inPlace = false;
    bool keep = false;
    bool backup = false;
    bool committed = false;
};

namespace {

[[noreturn]] void Fail(const std::filesystem::path& target, const char* what, int error) {
    if (error == EEXIST) throw std::runtime_error(target.string() + " appeared while it was written; it is not replaced");
    throw std::runtime_error(FileError(what, target, error));
}

// The unnamed file `fd` linked as `name` in `directory`; false with errno set on failure.
bool LinkUnnamed(int fd, int directory, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Renames without replacing: renameat2 where the kernel and file system have it, else a link,
// which fails as well when the name exists, and an unlink.
int RenameNoReplace(int directory, const std::string& from, const std::string& to) {
    if (::renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    if (::linkat(directory, from.c_str(), directory, to.c_str(), 0) != 0) return -1;
    ::unlinkat(directory, from.c_str(), 0);
    return 0;
}

// Links the regular file at `name` in `directory` as its backup name, through a temporary name so an
// older backup is replaced in one step. Nothing is done when no regular file is there.
void LinkBackup(const std::filesystem::path& target, int directory, const std::string& name) {
    struct stat st {};
    if (::fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
    const std::string backup = BackupNameFor(name);
    std::string temp;
    for (int attempt = 0; temp.empty(); ++attempt) {
        const std::string candidate = TemporaryNameFor(backup);
        if (::linkat(directory, name.c_str(), directory, candidate.c_str(), 0) == 0)
            temp = candidate;
        else if (errno != EEXIST || attempt + 1 == kTemporaryNameAttempts)
            Fail(target, "cannot back up", errno);
    }
    const TemporaryName listed(target.parent_path() / temp);
    if (::renameat(directory, temp.c_str(), directory, backup.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(directory, temp.c_str(), 0);
        Fail(target, "cannot back up", error);
    }
}

}  // namespace

bool WrittenInPlace(const std::filesystem::path& target) {
    struct stat st {};
    return target == "/dev/stdout" ||
           (::stat(target.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)));
}

AtomicFile::AtomicFile(std::filesystem::path target)
    : target_(std::move(target)), platform_(std::make_unique<Platform>()) {
    Platform& p = *platform_;
    if (target_ == "/dev/stdout") {
        p.fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (p.fd < 0) Fail(target_, "cannot write", errno);
        p.inPlace = true;
        return;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
            throw std::runtime_error(target_.string() + ": not a regular file; it is never replaced");
        p.fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (p.fd < 0) Fail(target_, "cannot open", errno);
        p.inPlace = true;
        return;
    }
    p.keep = IsKept(target_);
    p.backup = IsBackedUp(target_);
    p.name = target_.filename().string();
    const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
    p.directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (p.directory < 0) Fail(target_, "cannot create", errno);
    p.fd = ::openat(p.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (p.fd >= 0) {
        // Without /proc the unnamed file could never be linked: use a named one instead.
        if (::access(("/proc/self/fd/" + std::to_string(p.fd)).c_str(), F_OK) == 0) return;
        ::close(p.fd);
        p.fd = -1;
    }
    for (int attempt = 0; p.fd < 0 && attempt < kTemporaryNameAttempts; ++attempt) {
        p.temp = TemporaryNameFor(p.name);
        p.fd = ::openat(p.directory, p.temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (p.fd < 0 && errno != EEXIST) break;
    }
    if (p.fd < 0) {
        const int error = errno;
        p.temp.clear();
        ::close(p.directory);
        Fail(target_, "cannot create", error);
    }
    p.listed = std::make_unique<TemporaryName>(target_.parent_path() / p.temp);
}

AtomicFile::~AtomicFile() {
    if (!platform_->committed) Discard();
    if (platform_->directory >= 0) ::close(platform_->directory);
}

void AtomicFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(platform_->fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(target_, "cannot write", errno);
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void AtomicFile::Commit() {
    Platform& p = *platform_;
    if (p.inPlace) {
        const int closed = ::close(std::exchange(p.fd, -1));
        p.committed = true;
        if (closed != 0) Fail(target_, "cannot write", errno);
        return;
    }
    if (::fsync(p.fd) != 0) Fail(target_, "cannot write", errno);
    // An unnamed file gets its name now: the target itself when an existing file must be kept (the
    // link fails if one has appeared), else a temporary name that is then renamed over the target.
    if (p.temp.empty() && p.keep) {
        if (!LinkUnnamed(p.fd, p.directory, p.name)) Fail(target_, "cannot write", errno);
        p.committed = true;
    }
    for (int attempt = 0; p.temp.empty() && !p.committed; ++attempt) {
        const std::string temp = TemporaryNameFor(p.name);
        if (LinkUnnamed(p.fd, p.directory, temp)) {
            p.temp = temp;
            p.listed = std::make_unique<TemporaryName>(target_.parent_path() / p.temp);
        } else if (errno != EEXIST || attempt + 1 == kTemporaryNameAttempts) {
            Fail(target_, "cannot write", errno);
        }
    }
    // The file is closed before it takes the target's place, so a failed close keeps the old file.
    if (::close(std::exchange(p.fd, -1)) != 0) {
        const int error = errno;
        if (p.committed) ::unlinkat(p.directory, p.name.c_str(), 0);  // the kept-name link is ours
        p.committed = false;
        Fail(target_, "cannot write", error);
    }
    if (!p.committed) {
        if (p.backup) LinkBackup(target_, p.directory, p.name);
        const int renamed = p.keep ? RenameNoReplace(p.directory, p.temp, p.name)
                                   : ::renameat(p.directory, p.temp.c_str(), p.directory, p.name.c_str());
        if (renamed != 0) Fail(target_, "cannot write", errno);
        p.listed.reset();
        p.temp.clear();
        p.committed = true;
    }
    // The rename is durable only once the directory is on disk too.
    (void)::fsync(p.directory);
}

void AtomicFile::Discard() noexcept {
    Platform& p = *platform_;
    if (p.fd >= 0) ::close(std::exchange(p.fd, -1));
    if (!p.temp.empty()) ::unlinkat(p.directory, p.temp.c_str(), 0);
    p.temp.clear();
    p.listed.reset();
}

}  // namespace cv3
