// The first line cv3 writes for each kind of failure, and its exit code: a failure about a file names
// the file ("cv3: FILE: reason", "cv3: FILE:LINE: reason"), a port error says what its number means,
// a usage error carries the prefix and suggests the word meant.
#include "support/PtyPair.h"
#include "support/TestSupport.h"
#include "toolkit/About.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cv3 {
namespace {

using test::RunCv3;

// The newline itself is left out. Text without one comes back whole, since find then gives npos
// and substr stops at the end, and empty text gives "".
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
// The line of `text` that starts with `start`, or "".
std::string LineStarting(const std::string& text, const std::string& start) {
    // The newline in front of `start` ties the match to the beginning of a line, so the same words
    // in the middle of a line are not taken. The first line has no newline before it and is tested
    // on its own below, where it wins over a later match.
    const std::size_t at = text.find("\n" + start);
    if (text.starts_with(start)) return FirstLine(text);
    // `at` is the index of the newline, so the line wanted begins one character further on.
    return at == std::string::npos ? "" : FirstLine(text.substr(at + 1));
}

// Each command runs with the temporary directory as its current one, so the relative names in the
// arguments must come back in the messages exactly as they were given.
TEST(ToolMessages, FailuresAboutFilesNameTheFile) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    test::WriteText(dir / "bad-number.tnf", "[CALVORA V3 FILE]\r\n[TS]\r\n0\t0\tfast\t27500\t0\t0\t1\t1\r\n");
    test::WriteText(dir / "wrong-header.tnf", "[CALVORA V2 FILE]\r\n");
    // The header text is right and only the line ends are wrong, so the message must speak of the
    // line ends and not of a wrong header.
    test::WriteText(dir / "lf.tnf", "[CALVORA V3 FILE]\n[ANTENNA]\n");
    // A valid list: in the case that writes to no-dir, only the output can be at fault, and the
    // message must name that file instead of the input.
    const std::string small = test::ExamplePath("small.tnf").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string firstLine;
    };
    // The same missing file goes through many subcommands because each has to name it in the same
    // form, whichever way it reads its input.
    const Case cases[] = {
        {{"tnf", "check", "missing.tnf"}, 1, "cv3: missing.tnf: No such file or directory"},
        {{"tnf", "check", "folder"}, 1, "cv3: folder: Is a directory"},
        {{"tnf", "normalize", "bad-number.tnf", "out.tnf"}, 1, "cv3: bad-number.tnf:3: 'fast' is not a valid integer value"},
        {{"tnf", "normalize", "wrong-header.tnf", "out.tnf"}, 1,
         "cv3: wrong-header.tnf: Corrupt data table.. (the first line is not [CALVORA V3 FILE]: not a TNF channel list)"},
        {{"tnf", "normalize", "lf.tnf", "out.tnf"}, 1,
         "cv3: lf.tnf: Corrupt data table.. (the lines end in LF only, so the whole file reads as one line: convert "
         "them to CR LF (cv3 tnf normalize --fix-line-ends, or unix2dos))"},
        {{"tnf", "normalize", "missing.tnf", "out.tnf"}, 1, "cv3: missing.tnf: No such file or directory"},
        {{"tnf", "normalize", small, "no-dir/out.tnf"}, 1, "cv3: no-dir/out.tnf: No such file or directory"},
        {{"images", "missing.tnf", "-o", "out", "--menu", "1", "--flash", "1"}, 1,
         "cv3: missing.tnf: No such file or directory"},
        {{"tnf2tdf", "missing.tnf", "out.tdf", "--menu", "1", "--flash", "1"}, 1,
         "cv3: missing.tnf: No such file or directory"},
        {{"raw2tnf", "folder", "out.tnf", "--menu", "1", "--flash", "1"}, 1, "cv3: folder: Is a directory"},
        {{"pack", "missing", "out.cv3"}, 1, "cv3: missing: No such file or directory"},
        {{"unpack", "missing", "out"}, 1, "cv3: missing: No such file or directory"},
        {{"advise", "missing"}, 1, "cv3: missing: No such file or directory"},
        {{"raw", "check", "missing.raw", "--menu", "1", "--flash", "1"}, 1,
         "cv3: missing.raw: No such file or directory"},
        {{"tdf", "info", "missing.tdf"}, 1, "cv3: missing.tdf: No such file or directory"},
    };
    for (const Case& c : cases) {
        const auto r = RunCv3(c.args, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << ": " << r.err;
        // Only the first line is compared, so further lines on standard error do not fail the
        // test.
        EXPECT_EQ(FirstLine(r.err), c.firstLine) << c.args[0];
    }
    // Checked once after the loop, this covers all the failing cases that were given out.tnf as
    // their output.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tnf"));
}

TEST(ToolMessages, PortErrorsSayWhatTheNumberMeans) {
    test::TempDir dir;
    // An ordinary empty file exists but is no terminal, which sets this failure apart from a
    // missing device.
    test::WriteText(dir / "plain", "");
    test::PtyPair busy;
    // Another program holds the port: the lock it took keeps cv3 out.
    const int holder = open(busy.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // LOCK_NB makes a lock that cannot be had fail the assertion at once instead of hanging the
    // test. A flock lock belongs to one opening of the file, so it also stands against another
    // opening of the same device.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    struct Case {
        std::string port;
        std::string meaningLine;
    };
    // 2 and 11 are Linux's ENOENT and EAGAIN; -1 is no errno value, so its meaning has to come
    // from the text after it.
    const Case cases[] = {
        {(dir / "missing").string(), "Please check your Comm. port. (Error: 2) No such file or directory"},
        {(dir / "plain").string(), "cv3: error: Invalid device handle, access denied (Error: -1) not a terminal"},
        {busy.slavePath(), "Please check your Comm. port. (Error: 11) in use by another program"},
    };
    for (const Case& c : cases) {
        const auto r = RunCv3({"upload", (dir / "new.raw").string(), "--port", c.port, "--speed", "9600"});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        // The text before the number picks the line, for example "Please check your Comm. port.";
        // the whole line is then compared, so a wrong number or meaning shows up as a difference.
        // The line is searched for because it need not be the first one written.
        const std::string start = c.meaningLine.substr(0, c.meaningLine.find(" (Error"));
        EXPECT_EQ(LineStarting(r.err, start), c.meaningLine) << r.err;
        EXPECT_NE(r.err.find("Port: " + c.port), std::string::npos) << r.err;
    }
    // The descriptor has to stay open until the loop is over: closing it gives up the lock, and
    // the busy port would no longer be refused.
    close(holder);
}

// An undefined variant code builds as the variant it acts as, with a warning that says so; --strict
// makes it a failure before anything is written.
TEST(ToolMessages, UndefinedVariantCodesWarnOrFailWithStrict) {
    test::TempDir dir;
    const std::string small = test::ExamplePath("small.tnf").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string firstLine;
        // A path that must exist after the run, or nullptr for the cases that must fail.
        const char* output;
    };
    // Warning and failure share this text; only the prefix and the closing " (--strict)" differ.
    const std::string menu9 = "--menu 9 is no menu variant of the receiver family (0-6): it acts as menu variant 3";
    const std::string flash12 = "--flash 12 is no flash variant of the receiver family (0-7): it acts as flash variant 1";
    // Each case writes to a name of its own, so a file left by one cannot pass for the output of
    // another. The last case shows that --strict changes nothing for defined codes: exit code 0
    // and no message.
    const Case cases[] = {
        {{"images", small, "-o", "a", "--menu", "9", "--flash", "1"}, 0, "cv3: warning: " + menu9, "a/Config.raw"},
        {{"images", small, "-o", "b", "--menu", "9", "--flash", "1", "--strict"}, 1, "cv3: error: " + menu9 + " (--strict)",
         nullptr},
        {{"tnf2tdf", small, "c.tdf", "--menu", "1", "--flash", "12"}, 0, "cv3: warning: " + flash12, "c.tdf"},
        {{"tnf2tdf", small, "d.tdf", "--menu", "1", "--flash", "12", "--strict"}, 1,
         "cv3: error: " + flash12 + " (--strict)", nullptr},
        {{"images", small, "-o", "e", "--menu", "1", "--flash", "1", "--strict"}, 0, "", "e/Config.raw"},
    };
    for (const Case& c : cases) {
        const auto r = RunCv3(c.args, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(FirstLine(r.err), c.firstLine);
        if (c.output) {
            EXPECT_TRUE(std::filesystem::exists(dir / c.output)) << c.output;
        }
    }
    // Not even the output directory may have been made, so the refusal has to come before the
    // first step of writing.
    EXPECT_FALSE(std::filesystem::exists(dir / "b"));
    EXPECT_FALSE(std::filesystem::exists(dir / "d.tdf"));
}

// Exit code 2 marks a wrong command line, against 1 for a command that was understood and failed.
// The files named need not exist, as the parse ends first.
TEST(ToolMessages, UsageErrorsCarryThePrefixAndSuggestTheWordMeant) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    // An error met after a subcommand carries that subcommand's name, as in "cv3: tnf:".
    // "frobnicate" resembles no known word and gets no suggestion, and "12abc" is refused although
    // it begins with digits.
    const Case cases[] = {
        {{"uplaod"}, "cv3: unknown subcommand \"uplaod\"; did you mean \"upload\"?"},
        {{"tnf", "chekc", "a.tnf"}, "cv3: tnf: unknown subcommand \"chekc\"; did you mean \"check\"?"},
        {{"--verison"}, "cv3: unknown option \"--verison\"; did you mean \"--version\"?"},
        {{"pack", "--mdoe", "fast", "a", "b"}, "cv3: pack: unknown option \"--mdoe\"; did you mean \"--mode\"?"},
        {{"frobnicate"}, "cv3: unknown subcommand \"frobnicate\""},
        {{"images", "a.tnf", "-o", "out", "--menu", "1", "--flash", "1", "--system-id", "12abc"},
         "cv3: --system-id: not a 32-bit number (decimal or 0x-hex): 12abc"},
        {{"tnf", "normalize", "a.tnf"}, "cv3: OUT is required"},
    };
    for (const Case& c : cases) {
        const auto r = RunCv3(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_EQ(FirstLine(r.err), c.firstLine) << r.err;
        // Usage errors go to standard error alone, so a pipe reading cv3's output gets nothing
        // from them.
        EXPECT_EQ(r.out, "");
    }
}

// The version flag ends cv3 where the parse meets it: what follows it (a subcommand, an unknown
// option, --help) is not looked at, while after a subcommand it is that subcommand's unknown option.
TEST(ToolMessages, VersionEndsTheParseWhereItStands) {
    const std::string version = std::string("cv3 ") + Version() + "\n";
    // With --help first, the output must still be the version alone, so help is not printed at the
    // moment it is met. In the last case pack would fail on its missing input if it ran, and the
    // exit code would not be 0.
    const std::vector<std::vector<std::string>> versions = {
        {"--version"},
        {"-V"},
        {"--quiet", "--version"},
        {"--version", "--bogus"},
        {"--help", "--version"},
        {"--version", "pack", "missing.txt", "out.v3"},
    };
    for (const auto& args : versions) {
        const auto r = RunCv3(args);
        EXPECT_EQ(r.exitCode, 0) << args[0];
        EXPECT_EQ(r.out, version) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
    const auto r = RunCv3({"pack", "--version"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(FirstLine(r.err), "cv3: pack: unknown option \"--version\"");
}

// Help as the system's tools give it: no line wider than 80 columns (UTF-8 arrows count as one), an
// option of two named values shown by their names alone, and the transfers say which way the data goes.
TEST(ToolMessages, HelpFitsIn80ColumnsAndSaysWhichWayTransfersGo) {
    const std::vector<std::vector<std::string>> helps = {
        {"--help"}, {"tnf", "check", "--help"}, {"tnf2tdf", "--help"}, {"images", "--help"}, {"raw", "--help"},
        {"upload", "--help"}, {"download", "--help"}, {"pack", "--help"}, {"emulate", "upload", "--help"},
        {"tnf", "diff", "--help"},
    };
    for (const auto& args : helps) {
        const auto r = RunCv3(args);
        EXPECT_EQ(r.exitCode, 0) << args[0];
        std::size_t start = 0;
        while (start < r.out.size()) {
            // The last line may lack a newline; find then gives npos, and the clamp to the size
            // ends the loop. Without it, end + 1 would wrap round to 0 and the loop would start
            // over for ever.
            const std::size_t end = std::min(r.out.find('\n', start), r.out.size());
            const std::string line = r.out.substr(start, end - start);
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so each
            // character counts once: the arrow → is E2 86 92 and adds one column, not three. The
            // mask keeps only two bits of the byte, so it does not matter whether char is signed.
            const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
            EXPECT_LE(columns, 80) << args[0] << ": " << line;
            start = end + 1;
        }
    }
    EXPECT_TRUE(RunCv3({"upload", "--help"}).out.starts_with("receiver → PC: ")) << RunCv3({"upload", "--help"}).out;
    EXPECT_TRUE(RunCv3({"download", "--help"}).out.starts_with("PC → receiver: "));
    // The newline straight after FLASH shows that nothing, such as a type or a list of values,
    // follows the two names.
    EXPECT_NE(RunCv3({"tnf", "diff", "--help"}).out.find("--expect-roundtrip MENU FLASH\n"), std::string::npos);
    const std::string listing = RunCv3({"raw", "--help"}).out;
    EXPECT_NE(listing.find("upload-file"), std::string::npos);
}

}  // namespace
}  // namespace cv3
