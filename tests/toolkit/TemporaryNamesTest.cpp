#include "toolkit/TemporaryNames.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// Listed names go when the cleanup runs; released ones stay, being someone's output now.
TEST(TemporaryNames, TheCleanupRemovesListedNamesOnly) {
    test::TempDir dir;
    test::WriteText(dir / "listed", "x");
    test::WriteText(dir / "released", "x");
    TemporaryName listed(dir / "listed");
    TemporaryName released(dir / "released");
    released.Release();
    RemoveTemporaryNames();
    EXPECT_FALSE(fs::exists(dir / "listed"));
    EXPECT_TRUE(fs::exists(dir / "released"));
}

// A listed directory goes with everything in it: more entries than one read of the directory
// returns, and an empty directory inside.
TEST(TemporaryNames, AListedDirectoryIsRemovedWithWhatItHolds) {
    test::TempDir dir;
    fs::create_directory(dir / "work");
    for (int i = 0; i < 500; ++i) test::WriteText(dir / "work" / ("file-with-a-long-name-" + std::to_string(i)), "x");
    fs::create_directory(dir / "work" / "empty");
    test::WriteText(dir / "beside", "x");
    const TemporaryName listed(dir / "work");
    RemoveTemporaryNames();
    EXPECT_FALSE(fs::exists(dir / "work"));
    EXPECT_TRUE(fs::exists(dir / "beside"));
}

// In a process that installed the cleanup, SIGTERM and SIGHUP remove the names and still end it by
// the signal.
TEST(TemporaryNames, SigtermAndSighupRemoveTheNamesAndEndTheProcess) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        test::TempDir dir;
        test::WriteText(dir / "temp", "x");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            InstallTemporaryCleanup();
            const TemporaryName name(dir / "temp");
            ::raise(signal);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(fs::exists(dir / "temp")) << "signal " << signal;
    }
}

}  // namespace
}  // namespace cv3
