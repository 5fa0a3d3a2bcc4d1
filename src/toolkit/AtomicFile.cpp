#include "toolkit/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>

namespace cv3 {
namespace {

std::mutex g_keptMutex;
std::set<std::string> g_kept;

std::string Key(const std::filesystem::path& target) {
    std::error_code ec;
    return std::filesystem::absolute(target, ec).lexically_normal().string();
}

bool IsKept(const std::filesystem::path& target) {
    const std::lock_guard lock(g_keptMutex);
    return g_kept.contains(Key(target));
}

// ".<name>.XXXXXX" with six random letters and digits.
std::string TemporaryNameFor(const std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string temp = "." + name + ".";
    for (int i = 0; i < 6; ++i) temp += kLetters[pick(random)];
    return temp;
}

constexpr int kNameAttempts = 100;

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

}  // namespace

bool WrittenInPlace(const std::filesystem::path& target) {
    struct stat st {};
    return target == "/dev/stdout" ||
           (::stat(target.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)));
}

void KeepExisting(const std::filesystem::path& target) {
    const std::lock_guard lock(g_keptMutex);
    g_kept.insert(Key(target));
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    if (target_ == "/dev/stdout") {
        fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) Fail("cannot write", errno);
        inPlace_ = true;
        return;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
            throw std::runtime_error(target_.string() + ": not a regular file; it is never replaced");
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) Fail("cannot open", errno);
        inPlace_ = true;
        return;
    }
    keep_ = IsKept(target_);
    name_ = target_.filename().string();
    const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
    directory_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) Fail("cannot create", errno);
    OpenTemporary();
}

void AtomicFile::OpenTemporary() {
    fd_ = ::openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        // Without /proc the unnamed file could never be linked: use a named one instead.
        if (::access(("/proc/self/fd/" + std::to_string(fd_)).c_str(), F_OK) == 0) return;
        ::close(fd_);
        fd_ = -1;
    }
    for (int attempt = 0; fd_ < 0 && attempt < kNameAttempts; ++attempt) {
        temp_ = TemporaryNameFor(name_);
        fd_ = ::openat(directory_, temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temp_.clear();
        Fail("cannot create", errno);
    }
    listed_ = std::make_unique<TemporaryName>(target_.parent_path() / temp_);
}

AtomicFile::~AtomicFile() {
    if (!committed_) Discard();
    if (directory_ >= 0) ::close(directory_);
}

void AtomicFile::Fail(const char* what, int error) {
    if (error == EEXIST) throw std::runtime_error(target_.string() + " appeared while it was written; it is not replaced");
    throw std::runtime_error(FileError(what, target_, error));
}

void AtomicFile::Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write", errno);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// An unnamed file gets its name now: the target itself when an existing file must be kept (the
// link fails if one has appeared), else a temporary name that is then renamed over the target.
void AtomicFile::NameTemporary() {
    if (!temp_.empty()) return;
    if (keep_) {
        if (!LinkUnnamed(fd_, directory_, name_)) Fail("cannot write", errno);
        committed_ = true;
        return;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string temp = TemporaryNameFor(name_);
        if (LinkUnnamed(fd_, directory_, temp)) {
            temp_ = temp;
            listed_ = std::make_unique<TemporaryName>(target_.parent_path() / temp_);
            return;
        }
        if (errno != EEXIST) break;
    }
    Fail("cannot write", errno);
}

void AtomicFile::Place() {
    if (committed_) return;  // linked at the target already
    const int renamed = keep_ ? RenameNoReplace(directory_, temp_, name_)
                              : ::renameat(directory_, temp_.c_str(), directory_, name_.c_str());
    if (renamed != 0) Fail("cannot write", errno);
    listed_.reset();
    temp_.clear();
    committed_ = true;
}

void AtomicFile::Commit() {
    if (inPlace_) {
        const int closed = ::close(std::exchange(fd_, -1));
        committed_ = true;
        if (closed != 0) Fail("cannot write", errno);
        return;
    }
    if (::fsync(fd_) != 0) Fail("cannot write", errno);
    NameTemporary();
    // The file is closed before it takes the target's place, so a failed close keeps the old file.
    if (::close(std::exchange(fd_, -1)) != 0) {
        const int error = errno;
        if (committed_) ::unlinkat(directory_, name_.c_str(), 0);  // the kept-name link is ours
        committed_ = false;
        Fail("cannot write", error);
    }
    Place();
    // The rename is durable only once the directory is on disk too.
    (void)::fsync(directory_);
}

void AtomicFile::Discard() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temp_.empty()) ::unlinkat(directory_, temp_.c_str(), 0);
    temp_.clear();
    listed_.reset();
}

void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    AtomicFile file(target);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view text) {
    WriteFileAtomically(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void WriteFilesAtomically(std::span<const FileContent> files) {
    std::vector<std::unique_ptr<AtomicFile>> written;
    for (const auto& [target, bytes] : files) {
        written.push_back(std::make_unique<AtomicFile>(target));
        written.back()->Write(bytes.data(), bytes.size());
    }
    for (const auto& file : written) file->Commit();
}

}  // namespace cv3
