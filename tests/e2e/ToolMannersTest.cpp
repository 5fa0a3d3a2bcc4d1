// The manners cv3 shares with the usual compressors: -q, --backup, - for standard input, and progress
// drawn only on a terminal, in plain characters where colour is off or not understood.
#include "support/Cv3Process.h"
#include "support/TerminalRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using test::RunCv3;

const std::string kCv3 = (fs::path(CV3_BIN_DIR) / "cv3").string();

// Bytes a text-mode read or a line-oriented copy would change: CR, LF, Ctrl-Z, NUL and all the rest.
std::vector<std::uint8_t> EveryByte(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// A directory with the files the cases below read: the example list, a packed copy, an upload file
// made from its images, and an upload file whose counts the reader must clamp.
class ToolManners : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(test::ExamplePath("small.tnf"), dir / "small.tnf");
        test::WriteBytes(dir / "data", EveryByte(300000));
        ASSERT_EQ(RunCv3({"pack", "data", "data.v3"}, dir.path()).exitCode, 0);
        ASSERT_EQ(RunCv3({"images", "small.tnf", "-o", "img", "--menu", "1", "--flash", "0"}, dir.path()).exitCode, 0);
        ASSERT_EQ(RunCv3({"raw", "upload-file", "img/Config.raw", "img/Service.raw", "up.raw", "--flash", "0"},
                         dir.path())
                      .exitCode,
                  0);
        // All zeros: every count reads as 0xFFFF after the complement.
        test::WriteBytes(dir / "zeros.raw", std::vector<std::uint8_t>(401408, 0));
    }

    // Runs `script` under sh in the test's directory with $CV3 set to the built cv3.
    test::CommandResult Shell(const std::string& script) const {
        return test::RunProgram("/bin/sh", {"-c", "CV3=\"$0\"; " + script, kCv3}, dir.path());
    }

    test::TempDir dir;
};

TEST_F(ToolManners, QuietLeavesOutReportsAndWarningsButNotErrorsOrExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"pack", "data", "out.v3"}, 0},
        {{"unpack", "data.v3", "out"}, 0},
        {{"pack", "-", "out.v3"}, 0},
        {{"raw2tnf", "up.raw", "out.tnf", "--menu", "1", "--flash", "0"}, 0},
        {{"raw2tnf", "zeros.raw", "out.tnf", "--menu", "1", "--flash", "0"}, 0},  // clamp warnings
        {{"raw2tnf", "zeros.raw", "out.tnf", "--menu", "1", "--flash", "0", "--strict"}, 1},
        {{"images", "small.tnf", "-o", "out", "--menu", "9", "--flash", "0"}, 0},  // undefined code warning
        {{"tnf2tdf", "small.tnf", "out.tdf", "--menu", "1", "--flash", "0"}, 0},
        {{"raw", "upload-file", "img/Config.raw", "img/Service.raw", "out.raw", "--flash", "0"}, 0},
    };
    for (const Case& c : cases) {
        for (const bool before : {false, true}) {
            SCOPED_TRACE(c.args[0] + " " + c.args[1] + (before ? " (-q first)" : ""));
            const test::TempDir work;
            for (const char* name : {"small.tnf", "data", "data.v3", "up.raw", "zeros.raw"})
                fs::copy_file(dir / name, work / name);
            fs::copy(dir / "img", work / "img");
            const auto loud = RunCv3(c.args, work.path());
            EXPECT_EQ(loud.exitCode, c.exitCode) << loud.err;
            EXPECT_FALSE(loud.out.empty() && loud.err.empty()) << "the case shows nothing to silence";
            for (const auto& made : fs::directory_iterator(work.path()))
                if (made.path().filename().string().starts_with("out")) fs::remove_all(made.path());
            std::vector<std::string> args = c.args;
            args.insert(before ? args.begin() : args.end(), "-q");
            const auto quiet = RunCv3(args, work.path());
            EXPECT_EQ(quiet.exitCode, c.exitCode) << quiet.err;
            EXPECT_EQ(quiet.out, "");
            EXPECT_EQ(quiet.err, "");
        }
    }
    const auto error = RunCv3({"-q", "pack", "missing", "out.v3"}, dir.path());
    EXPECT_EQ(error.exitCode, 1);
    EXPECT_EQ(error.err, "cv3: missing: No such file or directory\n");
}

// Counts the image reader clamps to the list's tables are warnings, and failures with --strict.
TEST_F(ToolManners, ClampedCountsAreWarningsAndFailWithStrict) {
    const std::string clamp = "transport streams: the image counts 65535; read as 1000 (1000 at most)";
    const auto raw2tnf = RunCv3({"raw2tnf", "zeros.raw", "out.tnf", "--menu", "1", "--flash", "0"}, dir.path());
    EXPECT_EQ(raw2tnf.exitCode, 0) << raw2tnf.err;
    EXPECT_TRUE(raw2tnf.err.starts_with("cv3: warning: " + clamp + "\n")) << raw2tnf.err;
    const auto strict =
        RunCv3({"raw2tnf", "zeros.raw", "strict.tnf", "--menu", "1", "--flash", "0", "--strict"}, dir.path());
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_EQ(strict.err, raw2tnf.err);
    EXPECT_EQ(test::ReadText(dir / "strict.tnf"), test::ReadText(dir / "out.tnf")) << "the list is written all the same";
    const auto clean = RunCv3({"raw2tnf", "up.raw", "clean.tnf", "--menu", "1", "--flash", "0", "--strict"}, dir.path());
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
    const auto check = RunCv3({"raw", "check", "zeros.raw", "--menu", "1", "--flash", "0"}, dir.path());
    EXPECT_NE(check.out.find("\nwarning: " + clamp + "\n"), std::string::npos) << check.out;
}

// Every command that replaces a file keeps the old one as NAME~, and only when it replaces one.
TEST_F(ToolManners, BackupKeepsTheReplacedFileAsNameTilde) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {{"pack", "data", "out"}, {"out"}},
        {{"unpack", "data.v3", "out"}, {"out"}},
        {{"tnf", "normalize", "small.tnf", "out"}, {"out"}},
        {{"raw2tnf", "up.raw", "out", "--menu", "1", "--flash", "0"}, {"out"}},
        {{"tnf2tdf", "small.tnf", "out", "--menu", "1", "--flash", "0"}, {"out"}},
        {{"raw", "upload-file", "img/Config.raw", "img/Service.raw", "out", "--flash", "0"}, {"out"}},
        {{"images", "small.tnf", "-o", "dir", "--menu", "1", "--flash", "0"},
         {"dir/Config.raw", "dir/Service.raw", "dir/tovix.cfg"}},
    };
    fs::create_directory(dir / "dir");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        for (const std::string& out : c.outputs) {
            fs::remove(dir / out);
            fs::remove(dir / (out + "~"));
        }
        std::vector<std::string> args = c.args;
        args.push_back("--backup");
        // Nothing to replace: no backup.
        ASSERT_EQ(RunCv3(args, dir.path()).exitCode, 0);
        for (const std::string& out : c.outputs) EXPECT_FALSE(fs::exists(dir / (out + "~"))) << out;
        const std::string fresh = test::ReadText(dir / c.outputs[0]);
        // A file replaced: the old one is the backup, and the backup of a backup is replaced.
        for (const char* old : {"old", "older"}) {
            for (const std::string& out : c.outputs) test::WriteText(dir / out, old);
            const auto r = RunCv3(args, dir.path());
            ASSERT_EQ(r.exitCode, 0) << r.err;
            for (const std::string& out : c.outputs) EXPECT_EQ(test::ReadText(dir / (out + "~")), old) << out;
            EXPECT_EQ(test::ReadText(dir / c.outputs[0]), fresh);
        }
    }
    // A command that fails replaces nothing and makes no backup.
    test::WriteText(dir / "out", "old");
    fs::remove(dir / "out~");
    EXPECT_EQ(RunCv3({"unpack", "small.tnf", "out", "--backup"}, dir.path()).exitCode, 1);
    EXPECT_EQ(test::ReadText(dir / "out"), "old");
    EXPECT_FALSE(fs::exists(dir / "out~"));
}

TEST_F(ToolManners, StandardInputRoundTripsThroughPipes) {
    const auto packed = Shell("cat data | \"$CV3\" pack - - | \"$CV3\" unpack - - | cmp - data");
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(packed.out, "");
    // Each coding, and from a pipe to a file.
    for (const char* mode : {"good", "fast", "auto"}) {
        SCOPED_TRACE(mode);
        const auto r = Shell(std::string("\"$CV3\" pack - piped.v3 --force --mode ") + mode +
                             " < data && \"$CV3\" unpack piped.v3 - < /dev/null | cmp - data");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with("stdin: packed with ")) << r.out;
    }
    // raw2tnf from a pipe to stdout gives the list it writes from the file.
    ASSERT_EQ(RunCv3({"raw2tnf", "up.raw", "file.tnf", "--menu", "1", "--flash", "0"}, dir.path()).exitCode, 0);
    const auto raw = Shell("cat up.raw | \"$CV3\" raw2tnf - - --menu 1 --flash 0 | cmp - file.tnf");
    EXPECT_EQ(raw.exitCode, 0) << raw.err;
    EXPECT_EQ(raw.err, "stdout: 28 TV and 12 radio services, 8 transport streams, 6 providers, 4 networks\n");
}

TEST_F(ToolManners, AMissingOrTerminalStandardInputIsAClearError) {
    struct Case {
        std::string script;
        std::string err;
    };
    const Case cases[] = {
        {"\"$CV3\" pack - out <&-", "cv3: stdin: Bad file descriptor\n"},
        {"\"$CV3\" raw2tnf - out --menu 1 --flash 0 <&-", "cv3: stdin: Bad file descriptor\n"},
        {"\"$CV3\" unpack - out < small.tnf",
         "cv3: error: stdin : Lzrw1 decompression : this file has no valid header !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto r = Shell(c.script);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pack", "-", "out"}, {"unpack", "-", "out"}, {"tnf", "check", "-"}}) {
        const auto [terminal, exitCode] = test::RunCv3OnTerminal(args, dir.path(), {}, true);
        EXPECT_EQ(exitCode, 1);
        EXPECT_NE(terminal.find("cv3: stdin: is a terminal; give the data through a pipe or a redirection"),
                  std::string::npos)
            << terminal;
    }
}

// pack's progress line on a terminal: the share done and the time left, erased with the terminal's
// sequence, or in plain characters for TERM=dumb; nothing with -q.
TEST_F(ToolManners, PackProgressFollowsTheTerminal) {
    test::WriteBytes(dir / "large", EveryByte(5 << 20));
    struct Case {
        std::vector<std::string> environment;
        std::vector<std::string> extra;
        bool drawn;
        bool escapes;
    };
    const Case cases[] = {
        {{"TERM=xterm", "NO_COLOR"}, {}, true, true},
        {{"TERM=dumb"}, {}, true, false},
        {{"TERM=xterm"}, {"-q"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment[0] + (c.extra.empty() ? "" : " -q"));
        std::vector<std::string> args = {"pack", "large", "packed", "--mode", "fast", "--force"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto [terminal, exitCode] = test::RunCv3OnTerminal(args, dir.path(), c.environment);
        EXPECT_EQ(exitCode, 0) << terminal;
        EXPECT_EQ(terminal.find("(LZRW1/KH) Bytes in : ") != std::string::npos, c.drawn) << terminal;
        EXPECT_EQ(terminal.find('\033') != std::string::npos, c.escapes) << terminal;
        if (c.drawn) {
            EXPECT_NE(terminal.find("%  "), std::string::npos) << terminal;
            EXPECT_NE(terminal.find(" left"), std::string::npos) << terminal;
            EXPECT_TRUE(terminal.ends_with(c.escapes ? "\r\033[K" : " \r")) << "the line is cleared at the end";
        }
    }
}

// The transfer line's bar: 24-bit colour only where the terminal announces it and colour is not
// turned off; else plain characters.
TEST_F(ToolManners, TheTransferBarIsColouredOnlyWhereAnnouncedAndWanted) {
    struct Case {
        std::vector<std::string> environment;
        bool colour;
    };
    const Case cases[] = {
        {{"TERM=xterm", "COLORTERM=truecolor", "NO_COLOR="}, true},
        {{"TERM=xterm", "COLORTERM=24bit", "NO_COLOR=1"}, false},
        {{"TERM=dumb", "COLORTERM=truecolor", "NO_COLOR="}, false},
        {{"TERM=xterm", "COLORTERM=", "NO_COLOR="}, false},
    };
    test::WriteBytes(dir / "memory.bin", std::vector<std::uint8_t>(0x100000, 0xFF));
    ASSERT_EQ(RunCv3({"tnf2tdf", "small.tnf", "small.tdf", "--menu", "1", "--flash", "0"}, dir.path()).exitCode, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment[0] + " " + c.environment[1] + " " + c.environment[2]);
        // The receiver pauses a second in the middle, so the line is drawn whatever the machine's speed.
        test::Cv3Process emulator({"emulate", "download", "--memory", (dir / "memory.bin").string(), "--stall-at",
                                   "data:1", "--stall-ms", "1000"});
        const std::string device = emulator.FirstLine();
        ASSERT_FALSE(device.empty()) << emulator.Wait().err;
        std::vector<std::string> args = c.environment;
        args.insert(args.end(),
                    {kCv3, "download", (dir / "small.tdf").string(), "--port", device, "--speed", "115200", "--progress"});
        const auto r = test::RunProgram("/usr/bin/env", args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(emulator.Wait().exitCode, 0);
        EXPECT_EQ(r.err.find("\033[48;2;") != std::string::npos, c.colour) << r.err;
        EXPECT_EQ(r.err.find(" [###") != std::string::npos, !c.colour) << r.err;
    }
}

}  // namespace
}  // namespace cv3
