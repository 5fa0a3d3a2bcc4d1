// A close that fails (as on a network file system that reports a lost write only then) must fail
// the commit and keep the old file. No local file system fails a close on demand, so this program
// is linked with close() and fsync() wrapped (tests/CMakeLists.txt): once armed, the file synced
// first is the one whose next close fails (a commit syncs its file, then closes it).
#include "toolkit/AtomicFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

extern "C" int __real_close(int fd);
extern "C" int __real_fsync(int fd);

namespace {
bool g_armed = false;
int g_failingFd = -1;
}  // namespace

extern "C" int __wrap_fsync(int fd) {
    if (g_armed) {
        g_armed = false;
        g_failingFd = fd;
    }
    return __real_fsync(fd);
}

extern "C" int __wrap_close(int fd) {
    if (fd != g_failingFd) return __real_close(fd);
    g_failingFd = -1;
    __real_close(fd);
    errno = EIO;
    return -1;
}

namespace cv3 {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFileClose, AFailingCloseFailsTheCommitAndKeepsTheOldFile) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept name" : "replaced name");
        test::TempDir dir;
        const fs::path out = dir / "out";
        if (keep) KeepExisting(out);
        if (!keep) test::WriteText(out, "old");
        AtomicFile file(out);
        file.Write("new", 3);
        g_armed = true;
        try {
            file.Commit();
            ADD_FAILURE() << "the commit succeeded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot write " + out.string() + ": Input/output error");
        }
        file.Discard();
        if (keep)
            EXPECT_FALSE(fs::exists(out));
        else
            EXPECT_EQ(test::ReadText(out), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), keep ? 0 : 1);
    }
}

}  // namespace
}  // namespace cv3
