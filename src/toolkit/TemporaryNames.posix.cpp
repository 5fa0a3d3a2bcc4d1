#include "toolkit/TemporaryNames.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace cv3 {
namespace {

void RemoveAndDie(int signal) {
    RemoveTemporaryNames();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// An entry as the getdents64 system call returns it.
struct DirectoryEntry {
    std::uint64_t inode;
    std::int64_t next;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Removes what `directory` holds (files, and directories that are empty by then), passing over it
// again until a pass removes nothing, since removing while reading may skip entries. Only system
// calls, for a signal handler: no allocation, no directory stream.
void EmptyDirectory(int directory) noexcept {
    alignas(DirectoryEntry) char buffer[4096];
    for (bool removed = true; removed;) {
        removed = false;
        if (::lseek(directory, 0, SEEK_SET) != 0) return;
        long n;
        while ((n = ::syscall(SYS_getdents64, directory, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
                at += entry->length;
                if (std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0) continue;
                if (::unlinkat(directory, entry->name, 0) == 0 || ::unlinkat(directory, entry->name, AT_REMOVEDIR) == 0)
                    removed = true;
            }
        }
    }
}

}  // namespace

// A listed directory (a private working directory) goes with what is left in it.
void RemoveListedFile(const char* file) noexcept {
    const int saved = errno;
    if (::unlink(file) != 0 && (errno == EISDIR || errno == EPERM)) {
        const int directory = ::open(file, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (directory >= 0) {
            EmptyDirectory(directory);
            ::close(directory);
        }
        ::rmdir(file);
    }
    errno = saved;
}

void InstallTemporaryCleanup() {
    struct sigaction action {};
    action.sa_handler = RemoveAndDie;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace cv3
