// cv3 tnf check and cv3 tnf normalize, run as a user would.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

using test::RunCv3;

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
        EXPECT_EQ(RunCv3({"tnf", "check", out.string()}).out, RunCv3({"tnf", "check", in.string()}).out);
    }
}

TEST(TnfCommand, WrongHeaderFailsAndWritesNothing) {
    test::TempDir dir;
    test::WriteText(dir / "bad.tnf", "[CALVORA V2 FILE]\r\n[NETWORK]\r\nA\r\n");
    const auto check = RunCv3({"tnf", "check", (dir / "bad.tnf").string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err, "cv3: " + (dir / "bad.tnf").string() + ": Corrupt data table..\n");

    const auto normalize = RunCv3({"tnf", "normalize", "bad.tnf", "out.tnf"}, dir.path());
    EXPECT_EQ(normalize.exitCode, 1);
    EXPECT_EQ(normalize.err, "cv3: bad.tnf: Corrupt data table..\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tnf"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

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
        {{"tnf", "check", "bad-number.tnf"}, 1, "cv3: bad-number.tnf:3: 'fast' is not a valid integer value\n"},
        {{"tnf", "normalize", "bad-number.tnf", "new.tnf"}, 1, "not a valid integer value"},
        {{"tnf", "normalize", small, "old.tnf"}, 1, "old.tnf already exists (use --force to overwrite it)"},
        {{"tnf", "normalize", small, "no-dir/out.tnf"}, 1, "no-dir/out.tnf"},
        {{"tnf", "normalize", small}, 2, "OUT"},
        {{"tnf"}, 2, ""},
    };
    for (const Case& c : cases) {
        const auto r = RunCv3(c.args, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << r.err;
    }
    EXPECT_EQ(test::ReadText(dir / "old.tnf"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.tnf"));
}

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
