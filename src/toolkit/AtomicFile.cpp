#include "toolkit/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace cv3 {

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
    std::string pattern = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) throw std::runtime_error(FileError("cannot create", target_, errno));
    temp_ = pattern;
    // mkstemp creates the file 0600; give it the permissions a plainly created file would get.
    const mode_t mask = umask(0);
    umask(mask);
    // Failing to widen the permissions leaves a private file, which is still correct output.
    (void)fchmod(fd_, 0666 & ~mask);
}

AtomicFile::~AtomicFile() {
    if (!committed_) Discard();
}

void AtomicFile::Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(FileError("cannot write", target_, errno));
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void AtomicFile::Commit() {
    if (fd_ >= 0) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) throw std::runtime_error(FileError("cannot write", target_, errno));
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0)
        throw std::runtime_error(FileError("cannot write", target_, errno));
    committed_ = true;
}

void AtomicFile::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    AtomicFile file(target);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view text) {
    WriteFileAtomically(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace cv3
