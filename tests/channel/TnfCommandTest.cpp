// cv3 tnf check and cv3 tnf normalize, run as a user would.
#include "channel/TnfTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cv3 {
namespace {

using test::RunCv3;

// Compares the whole of stdout, so a finding printed ahead of the summary, a changed count or a
// shifted column fails it too. Each favourites row gives the sizes of the group's four lists in
// order: group 0 holds 10 entries in list 0 and 5 in list 1.
TEST(TnfCommand, CheckPrintsTheSummary) {
    const auto r = RunCv3({"tnf", "check", test::ExamplePath("small.tnf").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "antennas in use      2\n"
              "transport streams    8\n"
              "networks             4\n"
              "providers            6\n"
              "TV services          28\n"
              "radio services       12\n"
              "favourites group 0   10 5 0 0\n"
              "favourites group 1   6 0 0 0\n");
    EXPECT_EQ(r.err, "");
}

// The example lists are already in the writer's form, so normalize has to give them back
// unchanged. If the writer's format changes on purpose, the example files must change with it.
TEST(TnfCommand, NormalizedExamplesAreUnchangedAndCheckTheSame) {
    test::TempDir dir;
    for (const char* name : {"small.tnf", "large.tnf"}) {
        SCOPED_TRACE(name);
        const auto in = test::ExamplePath(name);
        const auto out = dir / name;
        const auto normalize = RunCv3({"tnf", "normalize", in.string(), out.string()});
        ASSERT_EQ(normalize.exitCode, 0) << normalize.err;
        EXPECT_EQ(normalize.out, "");
        EXPECT_EQ(test::ReadText(out), test::ReadText(in));
        // Each checked by its bare name in its own directory, so that findings name both alike.
        EXPECT_EQ(RunCv3({"tnf", "check", name}, dir.path()).out, RunCv3({"tnf", "check", name}, in.parent_path()).out);
    }
}

// The two commands report the same fault in different ways: check prints it as a finding on stdout
// with a count of faults, while normalize stops with an error on stderr.
TEST(TnfCommand, WrongHeaderFailsAndWritesNothing) {
    test::TempDir dir;
    test::WriteText(dir / "bad.tnf", "[CALVORA V2 FILE]\r\n[NETWORK]\r\nA\r\n");
    const auto check = RunCv3({"tnf", "check", (dir / "bad.tnf").string()});
    EXPECT_EQ(check.exitCode, 1);
    // Findings name the file as it was given on the command line. This run gets the full path, so
    // the expected text needs it; the normalize run below gets the bare name and a working
    // directory.
    const std::string file = (dir / "bad.tnf").string();
    EXPECT_EQ(check.out, file + ":1: fault: the first line is not [CALVORA V3 FILE]: not a TNF channel list\n" + file +
                             ": 1 fault, 0 warnings\n");
    EXPECT_EQ(check.err, "");

    const auto normalize = RunCv3({"tnf", "normalize", "bad.tnf", "out.tnf"}, dir.path());
    EXPECT_EQ(normalize.exitCode, 1);
    EXPECT_EQ(normalize.err,
              "cv3: bad.tnf: Corrupt data table.. (the first line is not [CALVORA V3 FILE]: not a TNF channel list)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tnf"));
    // The one entry allowed is bad.tnf itself, so an output begun under another name would raise
    // the count to 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

// Exit code 1 stands for a file that can't be read, parsed or written, 2 for a command line that
// is incomplete. Scripts depend on the difference.
TEST(TnfCommand, FailuresAreReportedWithExitCodes) {
    test::TempDir dir;
    test::WriteText(dir / "bad-number.tnf", "[CALVORA V3 FILE]\r\n[TS]\r\n0\t0\tfast\t27500\t0\t0\t1\t1\r\n");
    test::WriteText(dir / "old.tnf", "keep me");
    const auto small = test::ExamplePath("small.tnf").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errContains;
    };
    const Case cases[] = {
        {{"tnf", "check", "missing.tnf"}, 1, "cv3: missing.tnf: No such file or directory\n"},
        {{"tnf", "normalize", "bad-number.tnf", "new.tnf"}, 1,
         "cv3: bad-number.tnf:3: 'fast' is not a valid integer value\n"},
        {{"tnf", "normalize", small, "old.tnf"}, 1, "old.tnf already exists (use --force to overwrite it)"},
        {{"tnf", "normalize", small, "no-dir/out.tnf"}, 1, "no-dir/out.tnf"},
        {{"tnf", "normalize", small}, 2, "OUT"},
        {{"tnf"}, 2, ""},
    };
    // All the cases share one directory, so old.tnf has to survive each of them; the checks after
    // the loop look at what they left behind together.
    for (const Case& c : cases) {
        const auto r = RunCv3(c.args, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << r.err;
    }
    EXPECT_EQ(test::ReadText(dir / "old.tnf"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.tnf"));
}

// The lint as the tool runs it: findings on stdout with file and line, exit 1 for a fault, JSON for
// scripts; the commands that build images refuse a faulty list unless --force.
TEST(TnfCommand, CheckGivesAVerdictAndBuildersRefuseAFaultyList) {
    test::TempDir dir;
    const std::string small = test::ReadText(test::ExamplePath("small.tnf"));
    test::WriteText(dir / "cut.tnf", small.substr(0, small.find("[MENU]")));
    // Counts line feeds, which equals the number of lines because the last line ends in one as
    // well.
    const std::size_t lines = static_cast<std::size_t>(std::count(small.begin(), small.end(), '\n'));

    const auto clean = RunCv3({"tnf", "check", test::ExamplePath("small.tnf").string(), "--menu", "1", "--flash", "1"});
    EXPECT_EQ(clean.exitCode, 0) << clean.out;
    const auto cut = RunCv3({"tnf", "check", "cut.tnf"}, dir.path());
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.out, "cut.tnf:" + std::to_string(lines - 2) + ": fault: no [MENU] section: the file ends early\n"
                       "cut.tnf: 1 fault, 0 warnings\n");
    // The JSON form changes the output but not the verdict: the exit code is still 1, and "ok"
    // says the same for scripts that read the text.
    const auto json = RunCv3({"tnf", "check", "--json", "cut.tnf"}, dir.path());
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.out, "{\"file\": \"cut.tnf\", \"findings\": [{\"line\": " + std::to_string(lines - 2) +
                            ", \"severity\": \"fault\", \"message\": \"no [MENU] section: the file ends early\"}], "
                            "\"ok\": false}\n");

    // The refusal comes before any output is made, so not even the directory "out" may exist
    // afterwards.
    const auto images = RunCv3({"images", "cut.tnf", "-o", "out", "--menu", "1", "--flash", "1"}, dir.path());
    EXPECT_EQ(images.exitCode, 1);
    EXPECT_EQ(images.err, "cv3: cut.tnf:" + std::to_string(lines - 2) +
                              ": fault: no [MENU] section: the file ends early\n"
                              "cv3: cut.tnf: 1 fault that would lose data: nothing is built (cv3 tnf check FILE lists "
                              "every finding; --force builds it anyway)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    const auto tdf = RunCv3({"tnf2tdf", "cut.tnf", "out.tdf", "--menu", "1", "--flash", "1"}, dir.path());
    EXPECT_EQ(tdf.exitCode, 1);
    EXPECT_NE(tdf.err.find("nothing is built"), std::string::npos) << tdf.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tdf"));

    // The same cut list and the same arguments with --force added, so the option alone makes the
    // difference.
    const auto forced = RunCv3({"images", "cut.tnf", "-o", "out", "--menu", "1", "--flash", "1", "--force"}, dir.path());
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "Config.raw"));
}

// The images keep a name's field less its closing zero (19 characters, 29 for flash variant 2): the
// check warns exactly for the names they cut.
TEST(TnfCommand, CheckWarnsForTheNamesTheImagesCut) {
    struct Case {
        const char* flash;
        std::size_t kept;
    };
    // Lengths on both sides of the limit are tried: with flash 0 a name of 19 characters must pass
    // and one of 20 must warn, with flash 2 it is 29 and 30.
    for (const Case c : {Case{"0", 19}, Case{"2", 29}}) {
        for (const std::size_t length : {c.kept, c.kept + 1}) {
            test::TempDir dir;
            std::string list = test::EditFixture();
            // Searching with both tabs finds the whole name field and not a part of another text.
            // The + 1 steps over the first tab and 4 is the length of "Echo", so both tabs stay
            // and the row keeps its number of fields.
            list.replace(list.find("\tEcho\t") + 1, 4, std::string(length, 'e'));
            test::WriteText(dir / "long.tnf", list);
            const auto r = RunCv3({"tnf", "check", "long.tnf", "--flash", c.flash}, dir.path());
            const bool warned = r.out.find("will be cut to " + std::to_string(c.kept) + " characters") != std::string::npos;
            EXPECT_EQ(warned, length > c.kept) << "flash " << c.flash << ", " << length << " characters: " << r.out;
        }
    }
}

TEST(TnfCommand, NormalizeFixesLineEndsOnRequest) {
    test::TempDir dir;
    const std::string small = test::ReadText(test::ExamplePath("small.tnf"));
    // Starts with the UTF-8 byte order mark and then drops each carriage return, the way a text
    // editor may save the list. The fix has to undo both, since the result is compared with the
    // original text.
    std::string lf = "\xEF\xBB\xBF";
    for (const char c : small)
        if (c != '\r') lf += c;
    test::WriteText(dir / "lf.tnf", lf);
    // Shows that the list is refused as it stands; without this the next step would not prove that
    // the option did anything.
    EXPECT_EQ(RunCv3({"tnf", "check", "lf.tnf"}, dir.path()).exitCode, 1);
    const auto fixed = RunCv3({"tnf", "normalize", "--fix-line-ends", "lf.tnf", "fixed.tnf"}, dir.path());
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
    EXPECT_EQ(test::ReadText(dir / "fixed.tnf"), small);
}

// "-" is standard input for check and normalize and standard output for normalize: a list goes
// through a pipe of both unchanged, and a faulty one read from a pipe is named "stdin".
TEST(TnfCommand, DashReadsAndWritesThroughPipes) {
    const std::string cv3 = (std::filesystem::path(CV3_BIN_DIR) / "cv3").string();
    const std::string small = test::ExamplePath("small.tnf").string();
    // The shell takes the arguments after the script as $0 and $1, so the paths reach it whole,
    // even with blanks in them. A pipeline's exit status is that of its last command, here cmp, so
    // 0 means the list came out of both runs byte for byte.
    const auto roundTrip = test::RunProgram(
        "/bin/sh", {"-c", "\"$0\" tnf normalize - - < \"$1\" | \"$0\" tnf normalize - - | cmp - \"$1\"", cv3, small});
    EXPECT_EQ(roundTrip.exitCode, 0) << roundTrip.err << roundTrip.out;
    const auto check = test::RunProgram("/bin/sh", {"-c", "\"$0\" tnf check - < \"$1\"", cv3, small});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    // The output for a list without findings names no file, so reading from a pipe or by name must
    // give the same text.
    EXPECT_EQ(check.out, RunCv3({"tnf", "check", small}).out);
    // tr removes the carriage returns on the way, which makes a faulty list without writing a
    // file.
    const auto lf = test::RunProgram("/bin/sh", {"-c", "tr -d '\\r' < \"$1\" | \"$0\" tnf check -", cv3, small});
    EXPECT_EQ(lf.exitCode, 1);
    EXPECT_TRUE(lf.out.starts_with("stdin:1: fault: the lines end in LF only")) << lf.out;
}

// The counterpart of the old.tnf case above, where the same command without --force leaves the
// existing file alone.
TEST(TnfCommand, ForceReplacesAnExistingOutput) {
    test::TempDir dir;
    test::WriteText(dir / "out.tnf", "old");
    const auto small = test::ExamplePath("small.tnf");
    const auto r = RunCv3({"tnf", "normalize", small.string(), "out.tnf", "--force"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadText(dir / "out.tnf"), test::ReadText(small));
}

}  // namespace
}  // namespace cv3
