#include "toolkit/AtomicFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    test::WriteText(dir / "out", "old");
    WriteFileAtomically(dir / "out", std::string_view("new contents"));
    EXPECT_EQ(test::ReadText(dir / "out"), "new contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, AnUncommittedFileLeavesTheOldOneAlone) {
    test::TempDir dir;
    test::WriteText(dir / "out", "good");
    {
        AtomicFile file(dir / "out");
        file.Write("partial", 7);
    }
    EXPECT_EQ(test::ReadText(dir / "out"), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, APlantedSymlinkIsReplacedNotFollowed) {
    test::TempDir dir;
    test::WriteText(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", dir / "out");
    WriteFileAtomically(dir / "out", std::string_view("data"));
    EXPECT_FALSE(fs::is_symlink(dir / "out"));
    EXPECT_EQ(test::ReadText(dir / "victim"), "precious");
    EXPECT_EQ(test::ReadText(dir / "out"), "data");
}

TEST(AtomicFile, AMissingDirectoryIsAnErrorNamingTheFile) {
    test::TempDir dir;
    try {
        WriteFileAtomically(dir / "no" / "such" / "out", std::string_view("x"));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("out"), std::string::npos);
    }
}

std::string FailureOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no failure)";
}

// The output gets the permissions of a plain create, whatever the temporary file had and whatever
// mode an earlier file at the name had.
TEST(AtomicFile, TheOutputGetsTheModeAPlainCreateWouldGive) {
    const struct {
        mode_t umask;
        bool earlier;
        fs::perms expected;
    } cases[] = {
        {022, false, fs::perms(0644)},
        {077, false, fs::perms(0600)},
        {022, true, fs::perms(0644)},
        {002, true, fs::perms(0664)},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        if (c.earlier) {
            test::WriteText(dir / "out", "old");
            fs::permissions(dir / "out", fs::perms(0400));
        }
        const mode_t saved = ::umask(c.umask);
        WriteFileAtomically(dir / "out", std::string_view("new"));
        ::umask(saved);
        EXPECT_EQ(fs::status(dir / "out").permissions(), c.expected) << "umask " << std::oct << c.umask;
    }
}

// While it is written, an output has no name in the directory where the file system allows an
// unnamed file, so a process killed at any moment leaves nothing.
TEST(AtomicFile, AnOutputBeingWrittenLeavesNoNameWhereTheFileSystemAllows) {
    test::TempDir dir;
    AtomicFile file(dir / "out");
    file.Write("data", 4);
    const int unnamed = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed < 0) GTEST_SKIP() << dir.path() << " holds no unnamed files; a temporary name is used there";
    ::close(unnamed);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
    file.Commit();
    EXPECT_EQ(test::ReadText(dir / "out"), "data");
}

// A character device is written in place (a failing one fails the write), a directory is refused,
// and neither is ever replaced.
TEST(AtomicFile, ANonRegularTargetIsWrittenInPlaceOrRefusedNeverReplaced) {
    test::TempDir dir;
    fs::create_directory(dir / "directory");
    WriteFileAtomically("/dev/null", std::string_view("discarded"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(FailureOf([] { WriteFileAtomically("/dev/full", std::string_view("x")); }),
              "cannot write /dev/full: No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    const std::string directory = (dir / "directory").string();
    EXPECT_EQ(FailureOf([&] { WriteFileAtomically(directory, std::string_view("x")); }),
              directory + ": not a regular file; it is never replaced");
    EXPECT_TRUE(fs::is_directory(directory));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A FIFO is written in place: its reader gets the bytes.
TEST(AtomicFile, AFifoTargetIsWrittenInPlace) {
    test::TempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    WriteFileAtomically(fifo, std::string_view("through"));
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    ::close(reader);
    EXPECT_EQ(std::string(got), "through");
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

// Told to keep an existing file, the writer never replaces one that appears while it writes; the one
// that appeared is intact and nothing is left beside it.
TEST(AtomicFile, AKeptTargetThatAppearsMeanwhileIsNotReplaced) {
    test::TempDir dir;
    KeepExisting(dir / "out");
    AtomicFile file(dir / "out");
    file.Write("mine", 4);
    test::WriteText(dir / "out", "theirs");
    EXPECT_EQ(FailureOf([&] { file.Commit(); }),
              (dir / "out").string() + " appeared while it was written; it is not replaced");
    EXPECT_EQ(test::ReadText(dir / "out"), "theirs");
    file.Discard();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // With no file there, the kept name is written as usual.
    fs::remove(dir / "out");
    WriteFileAtomically(dir / "out", std::string_view("mine"));
    EXPECT_EQ(test::ReadText(dir / "out"), "mine");
}

// A set whose last file cannot be written leaves every earlier file of the set as it was.
// A backed-up target keeps the file it replaces as NAME~; nothing else gets a backup: no file there,
// a link planted there, an output never committed.
TEST(AtomicFile, ABackedUpTargetKeepsTheReplacedFileAsNameTilde) {
    test::TempDir dir;
    for (const char* name : {"out", "new", "link", "uncommitted"}) BackUpExisting(dir / name);
    test::WriteText(dir / "out", "old");
    test::WriteText(dir / "out~", "older backup");
    WriteFileAtomically(dir / "out", std::string_view("fresh"));
    EXPECT_EQ(test::ReadText(dir / "out"), "fresh");
    EXPECT_EQ(test::ReadText(dir / "out~"), "old");

    WriteFileAtomically(dir / "new", std::string_view("fresh"));
    EXPECT_FALSE(fs::exists(dir / "new~"));

    test::WriteText(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", dir / "link");
    WriteFileAtomically(dir / "link", std::string_view("fresh"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link~")));
    EXPECT_EQ(test::ReadText(dir / "victim"), "precious");

    test::WriteText(dir / "uncommitted", "old");
    {
        AtomicFile file(dir / "uncommitted");
        file.Write("partial", 7);
    }
    EXPECT_EQ(test::ReadText(dir / "uncommitted"), "old");
    EXPECT_FALSE(fs::exists(dir / "uncommitted~"));
    // Only the outputs and their backups are left: no temporary name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 6);
}

TEST(AtomicFile, ASetIsReplacedWholeOrNotAtAll) {
    test::TempDir dir;
    test::WriteText(dir / "a", "old a");
    test::WriteText(dir / "b", "old b");
    fs::create_directory(dir / "c");
    const std::string fresh = "new";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(fresh.data()), fresh.size());
    const FileContent files[] = {{dir / "a", bytes}, {dir / "b", bytes}, {dir / "c", bytes}};
    EXPECT_NE(FailureOf([&] { WriteFilesAtomically(files); }), "(no failure)");
    EXPECT_EQ(test::ReadText(dir / "a"), "old a");
    EXPECT_EQ(test::ReadText(dir / "b"), "old b");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
    const FileContent good[] = {{dir / "a", bytes}, {dir / "b", bytes}};
    WriteFilesAtomically(good);
    EXPECT_EQ(test::ReadText(dir / "a"), "new");
    EXPECT_EQ(test::ReadText(dir / "b"), "new");
}

}  // namespace
}  // namespace cv3
