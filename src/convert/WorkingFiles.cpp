#include "convert/WorkingFiles.h"

#include "toolkit/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>

namespace cv3 {
namespace {

constexpr const char* kCurrentDirectory = "the current directory";
constexpr std::chrono::milliseconds kLockPoll{20};

bool OthersCanWrite(const struct stat& st) {
    if ((st.st_mode & S_ISVTX) != 0) return false;
    return (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid()) ||
           (st.st_uid != ::geteuid() && st.st_uid != 0);
}

std::string DirectoryName() {
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? std::string(kCurrentDirectory) : kCurrentDirectory + (" " + current.string());
}

}  // namespace

WorkingFiles::WorkingFiles(std::chrono::milliseconds lockWait) {
    written_.reserve(3);
    directory_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) throw std::runtime_error(FileError("cannot open", kCurrentDirectory, errno));
    const auto fail = [this](const std::string& message) {
        ::close(directory_);
        throw std::runtime_error(message);
    };
    struct stat st {};
    if (::fstat(directory_, &st) != 0) fail(FileError("cannot open", kCurrentDirectory, errno));
    if (OthersCanWrite(st))
        fail(DirectoryName() + " can be written by other users and has no sticky bit: the working files " +
             kConfigRawName + ", " + kServiceRawName + " and " + kDescriptorName +
             " cannot be protected there; run in a directory of your own");
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    while (::flock(directory_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) fail(FileError("cannot lock", kCurrentDirectory, error));
        if (std::chrono::steady_clock::now() >= deadline)
            fail(DirectoryName() + " is locked by another conversion (waited " + std::to_string(lockWait.count()) +
                 " ms); try again when it has finished");
        std::this_thread::sleep_for(kLockPoll);
    }
}

WorkingFiles::~WorkingFiles() {
    for (const char* name : {kDescriptorName, kConfigRawName, kServiceRawName})
        if (std::ranges::find(written_, name) != written_.end())
            ::unlink(name);  // nothing to do about a failure here: the file was ours to tidy away
    listed_.clear();
    ::close(directory_);  // closing releases the lock
}

void WorkingFiles::Write(const char* name, std::span<const std::uint8_t> bytes) {
    // A failed write leaves the name as it was (AtomicFile), so only a written file is ours to remove.
    WriteFileAtomically(name, bytes);
    if (std::ranges::find(written_, name) == written_.end()) {
        written_.emplace_back(name);
        listed_.push_back(std::make_unique<TemporaryName>(name));
    }
}

void WorkingFiles::Write(const char* name, std::string_view text) {
    Write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace cv3
