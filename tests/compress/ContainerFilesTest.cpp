// cv3's file commands against inputs and outputs that are not plain files: a FIFO, devices, a
// directory, a file size limit, a sparse giant, and a set of outputs that fails half-way.
#include "compress/Lzrw1.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

TEST(ContainerFiles, NonRegularInputsAndOutputsGiveAClearErrorOrTheSoundResult) {
    test::TempDir dir;
    const std::string tnf = test::ExamplePath("small.tnf").string();
    const std::string d = dir.path().string();
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "directory");
    ASSERT_EQ(test::RunCv3({"pack", tnf, d + "/packed.v3"}).exitCode, 0);
    // A sparse file of 1 GiB: refused by its header without being read.
    {
        std::FILE* f = std::fopen((dir / "giant").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fseek(f, (1L << 30) - 1, SEEK_SET);
        std::fputc(0, f);
        std::fclose(f);
    }
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;  // a part of stderr
    } cases[] = {
        {{"pack", d + "/fifo", d + "/p.v3"}, 1, "Failed to obtain the size of : " + d + "/fifo (not a regular file)"},
        {{"pack", "/dev/zero", d + "/z.v3"}, 1, "Failed to obtain the size of : /dev/zero (not a regular file)"},
        {{"unpack", d + "/fifo", d + "/u.out"}, 1, "Failed to open input file : " + d + "/fifo (not a regular file)"},
        {{"pack", tnf, "/dev/null"}, 0, ""},
        {{"pack", tnf, "/dev/full"}, 1, "Error writing to output file : /dev/full"},
        {{"pack", tnf, d + "/directory", "--force"}, 1, d + "/directory: not a regular file; it is never replaced"},
        {{"tdf", "info", d + "/fifo"}, 1, "cannot read " + d + "/fifo: not a regular file"},
        {{"tdf", "info", "/dev/zero"}, 1, "cannot read /dev/zero: not a regular file"},
        {{"tdf", "info", d + "/giant"}, 1, d + "/giant: not a download file: wrong magic"},
        {{"tnf", "check", d + "/fifo"}, 1, "cannot read " + d + "/fifo: not a regular file"},
        {{"tnf", "check", d + "/giant"}, 1, d + "/giant: larger than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        const test::CommandResult r = test::RunCv3(c.args);
        std::string command;
        for (const auto& a : c.args) command += a + " ";
        EXPECT_EQ(r.exitCode, c.exitCode) << command << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << command << r.err;
        EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << command;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_directory(dir / "directory"));
    EXPECT_EQ(test::NamesIn(dir.path()), (std::set<std::string>{"fifo", "directory", "packed.v3", "giant"}));
}

// The output is the stream itself: the result line goes to stderr.
TEST(ContainerFiles, UnpackStreamsToStandardOutput) {
    test::TempDir dir;
    const fs::path tnf = test::ExamplePath("small.tnf");
    ASSERT_EQ(test::RunCv3({"pack", tnf.string(), (dir / "p.v3").string()}).exitCode, 0);
    for (const char* out : {"/dev/stdout", "-"}) {
        const test::CommandResult r = test::RunCv3({"unpack", (dir / "p.v3").string(), out});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, test::ReadText(tnf)) << out;
        EXPECT_NE(r.err.find(": unpacked from LZHUF into stdout, "), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "-"));
}

// Past `ulimit -f` the write fails with the usual message instead of SIGXFSZ, and nothing is left.
TEST(ContainerFiles, AFileSizeLimitIsAnErrorWithItsMessage) {
    test::TempDir dir;
    const std::string script = "ulimit -f 8; exec \"$0\" pack --mode fast \"$1\" \"$2\"";
    const test::CommandResult r =
        test::RunProgram("/bin/sh", {"-c", script, fs::path(CV3_BIN_DIR) / "cv3", test::ExamplePath("large.tnf").string(),
                                     (dir / "big.v3").string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Error writing to output file : " + (dir / "big.v3").string()), std::string::npos) << r.err;
    EXPECT_TRUE(test::NamesIn(dir.path()).empty());
}

// The three images are a set: when the last cannot be written, the earlier two stay as they were.
TEST(ContainerFiles, AnImageSetThatFailsHalfWayLeavesTheEarlierSetWhole) {
    test::TempDir dir;
    const std::string tnf = test::ExamplePath("small.tnf").string();
    test::WriteText(dir / "Config.raw", "earlier config");
    test::WriteText(dir / "Service.raw", "earlier service");
    fs::create_directory(dir / "tovix.cfg");
    const test::CommandResult r = test::RunCv3(
        {"images", tnf, "--menu", "1", "--flash", "0", "-o", dir.path().string(), "--force"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("tovix.cfg: not a regular file"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadText(dir / "Config.raw"), "earlier config");
    EXPECT_EQ(test::ReadText(dir / "Service.raw"), "earlier service");
    EXPECT_EQ(test::NamesIn(dir.path()), (std::set<std::string>{"Config.raw", "Service.raw", "tovix.cfg"}));
}

}  // namespace
}  // namespace cv3
