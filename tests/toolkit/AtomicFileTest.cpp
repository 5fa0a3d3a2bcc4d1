#include "toolkit/AtomicFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace cv3
