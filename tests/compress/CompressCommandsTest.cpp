// cv3 pack, unpack and advise, run as a user runs them.
#include "CompressTestData.h"
#include "support/TerminalRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// Every bundled example, and a few generated files, pack and unpack byte for byte in both codings.
TEST(CompressCommands, PackThenUnpackGivesBackEveryFile) {
    test::TempDir dir;
    std::vector<fs::path> inputs;
    const fs::path examples = test::ExamplePath("");
    // Without an examples directory the test still runs on the two generated files.
    if (fs::is_directory(examples))
        for (const auto& entry : fs::directory_iterator(examples))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    // An empty file checks that input without a single byte also packs and comes back empty.
    test::WriteBytes(dir / "empty", {});
    test::WriteBytes(dir / "mixed", test::MixedBytes(200000));
    inputs.insert(inputs.end(), {dir / "empty", dir / "mixed"});
    for (const fs::path& input : inputs) {
        for (const char* mode : {"good", "fast", "auto"}) {
            SCOPED_TRACE(input.string() + " " + mode);
            // Each round writes to the same two names, so --force is needed from the second round
            // on; pack refuses an existing target without it.
            const auto pack = test::RunCv3({"pack", input.string(), "packed", "--mode", mode, "--force"}, dir.path());
            // Stops here on failure, because unpack would otherwise take the packed file left by
            // the round before.
            ASSERT_EQ(pack.exitCode, 0) << pack.err;
            EXPECT_TRUE(pack.out.starts_with(input.string() + ": packed with ")) << pack.out;
            const auto unpack = test::RunCv3({"unpack", "packed", "restored", "--force"}, dir.path());
            ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
            EXPECT_EQ(test::ReadBytes(dir / "restored"), test::ReadBytes(input));
        }
    }
}

TEST(CompressCommands, AdvisePrintsTheCaption) {
    test::TempDir dir;
    test::WriteBytes(dir / "zeros", test::Bytes(100000, 0));
    const auto fast = test::RunCv3({"advise", "zeros"}, dir.path());
    EXPECT_EQ(fast.exitCode, 0);
    EXPECT_EQ(fast.out, "Lzrw1 recommends FAST compression : 0%.\n");
    // The printed ratio stays at 0%; lowering the threshold to 0 is what tips the advice from FAST
    // to GOOD.
    const auto good = test::RunCv3({"advise", "zeros", "--threshold", "0"}, dir.path());
    EXPECT_EQ(good.out, "Lzrw1 recommends GOOD compression : 0%.\n");
}

TEST(CompressCommands, FailuresExitWithTheMessage) {
    test::TempDir dir;
    test::WriteText(dir / "plain", "[CALVORA V3 FILE]\r\n");
    test::WriteText(dir / "existing", "keep");
    const auto header = test::RunCv3({"unpack", "plain", "out"}, dir.path());
    EXPECT_EQ(header.exitCode, 1);
    EXPECT_EQ(header.err, "cv3: error: plain : Lzrw1 decompression : this file has no valid header !\n");
    // The header is checked before any output is left behind, so a refused file creates no target.
    EXPECT_FALSE(fs::exists(dir / "out"));
    const auto refused = test::RunCv3({"pack", "plain", "existing"}, dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    // A refused pack must leave the content of the existing file as it was.
    EXPECT_EQ(test::ReadText(dir / "existing"), "keep");
    // An unknown mode is a usage error and exits with 2, unlike the failed runs above, which exit
    // with 1.
    EXPECT_EQ(test::RunCv3({"pack", "plain", "out", "--mode", "best"}, dir.path()).exitCode, 2);
}

TEST(CompressCommands, LargeInputsShowProgressOnlyOnATerminal) {
    test::TempDir dir;
    // 5 << 20 is 5242880 bytes, large enough for the progress line to appear.
    const test::Bytes input = test::MixedBytes(5 << 20);
    test::WriteBytes(dir / "large", input);
    const auto [terminal, exitCode] =
        test::RunCv3OnTerminal({"pack", "large", "packed", "--mode", "fast"}, dir.path(), {"TERM=xterm"});
    EXPECT_EQ(exitCode, 0);
    // CR and ESC [K go back to the start of the line and erase it, so each progress text replaces
    // the last.
    EXPECT_NE(terminal.find("\r\033[K(LZRW1/KH) Bytes in : "), std::string::npos) << terminal;
    EXPECT_TRUE(terminal.ends_with("\r\033[K")) << "the line is cleared at the end";

    const auto piped = test::RunCv3({"unpack", "packed", "restored"}, dir.path());
    EXPECT_EQ(piped.exitCode, 0);
    // This run has no terminal, so progress text in the error output would show up here.
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(test::ReadBytes(dir / "restored"), input);
}

}  // namespace
}  // namespace cv3
