#include "convert/WorkingFiles.h"

#include "toolkit/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace cv3 {

WorkingFiles::WorkingFiles() {
    written_.reserve(3);
    directory_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) throw std::runtime_error(FileError("cannot open", "the current directory", errno));
    while (::flock(directory_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(directory_);
        throw std::runtime_error(FileError("cannot lock", "the current directory", error));
    }
}

WorkingFiles::~WorkingFiles() {
    for (const char* name : {kDescriptorName, kConfigRawName, kServiceRawName})
        if (std::ranges::find(written_, name) != written_.end())
            ::unlink(name);  // nothing to do about a failure here: the file was ours to tidy away
    ::close(directory_);  // closing releases the lock
}

void WorkingFiles::Write(const char* name, std::span<const std::uint8_t> bytes) {
    // A failed write leaves the name as it was (AtomicFile), so only a written file is ours to remove.
    WriteFileAtomically(name, bytes);
    if (std::ranges::find(written_, name) == written_.end()) written_.emplace_back(name);
}

void WorkingFiles::Write(const char* name, std::string_view text) {
    Write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace cv3
