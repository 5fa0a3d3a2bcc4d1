// The working files' directory: refused where other users could swap the files, and a lock that
// waits a bounded time.
#include "convert/WorkingFiles.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// Runs `body` with `dir` as the current directory; returns its failure, "" for none.
std::string FailureIn(const fs::path& dir, const std::function<void()>& body) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    std::string failure;
    try {
        body();
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    fs::current_path(previous);
    return failure;
}

TEST(WorkingFiles, ADirectoryOthersCanWriteWithoutAStickyBitIsRefused) {
    const struct {
        fs::perms mode;
        bool refused;
    } cases[] = {
        {fs::perms(0700), false},
        {fs::perms(0755), false},
        {fs::perms(0775), false},  // its group is the process's own
        {fs::perms(0777), true},
        {fs::perms(0757), true},
        {fs::perms(01777), false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        fs::create_directory(dir / "work");
        fs::permissions(dir / "work", c.mode);
        const std::string failure = FailureIn(dir / "work", [] {
            WorkingFiles files;
            files.Write(kDescriptorName, std::string_view("x"));
        });
        const fs::path work = fs::canonical(dir / "work");
        if (c.refused)
            EXPECT_EQ(failure, "the current directory " + work.string() +
                                   " can be written by other users and has no sticky bit: the working files "
                                   "Config.raw, Service.raw and tovix.cfg cannot be protected there; run in a "
                                   "directory of your own")
                << std::oct << static_cast<int>(c.mode);
        else
            EXPECT_EQ(failure, "") << std::oct << static_cast<int>(c.mode);
        EXPECT_FALSE(fs::exists(work / kDescriptorName));
    }
}

// A lock held by anyone who can open the directory ends the wait with a message naming it.
TEST(WorkingFiles, AHeldLockFailsAfterTheWaitNamingTheDirectory) {
    test::TempDir dir;
    const int holder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const std::string failure = FailureIn(dir.path(), [] { WorkingFiles files(std::chrono::milliseconds(50)); });
    EXPECT_EQ(failure, "the current directory " + fs::canonical(dir.path()).string() +
                           " is locked by another conversion (waited 50 ms); try again when it has finished");
    ::close(holder);
    EXPECT_EQ(FailureIn(dir.path(), [] { WorkingFiles files(std::chrono::milliseconds(50)); }), "");
}

}  // namespace
}  // namespace cv3
