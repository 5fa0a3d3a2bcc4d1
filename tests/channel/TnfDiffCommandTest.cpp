// cv3 tnf diff run as a user would: after a real trip through the receiver's images (cv3 images,
// raw upload-file, raw2tnf), with and without --expect-roundtrip, and its exit codes and messages.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cv3 {
namespace {

using test::RunCv3;

// The last line of a report.
std::string LastLine(const std::string& text) {
    // The search for the line break before the last line starts ahead of the closing one. For
    // "a\nbc\n" end is 4, the break is at 1 and the result is "bc". With a single line rfind gives
    // npos, npos + 1 wraps to 0, and the whole line comes back.
    const std::size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
    return text.substr(text.rfind('\n', end - 1) + 1, end - text.rfind('\n', end - 1) - 1);
}

// The TNF file a receiver of the variant gives back for `example`, made in `dir` by cv3 itself.
std::string ThroughTheReceiver(const test::TempDir& dir, const std::string& example, const std::string& menu,
                               const std::string& flash) {
    // The variant is part of the directory's name, as in "small-3-1", so several trips can share
    // one temporary directory without reading each other's images.
    const std::string images = (dir / (example + "-" + menu + "-" + flash)).string();
    const std::string back = images + "/back.tnf";
    // The order matters, as each step reads what the one before wrote: images makes Config.raw and
    // Service.raw, upload-file joins them into upload.raw, and raw2tnf turns that back into a
    // list. All three need the same flash variant.
    const std::vector<std::vector<std::string>> steps = {
        {"images", test::ExamplePath(example + ".tnf").string(), "-o", images, "--menu", menu, "--flash", flash},
        {"raw", "upload-file", images + "/Config.raw", images + "/Service.raw", images + "/upload.raw", "--flash",
         flash},
        {"raw2tnf", images + "/upload.raw", back, "--menu", menu, "--flash", flash},
    };
    // EXPECT is used because ASSERT can't return from a function that gives back a value. A failed
    // step is therefore followed by the others, and the first failure printed is the one to look
    // at.
    for (const auto& step : steps) {
        const auto r = RunCv3(step);
        EXPECT_EQ(r.exitCode, 0) << step[0] << ": " << r.err;
    }
    return back;
}

// Each trip is compared twice. The plain diff must find changes, which proves that the option has
// something to hide; the second run must then sort them into expected ones and real losses.
TEST(TnfDiffCommand, ARoundTripDiffersOnlyAsExpected) {
    test::TempDir dir;
    struct Case {
        std::string example, menu, flash;
        std::string verdict;  // the last line with --expect-roundtrip
    };
    const Case cases[] = {
        {"small", "3", "1", "no difference beyond the expected ones"},
        {"small", "0", "0", "no difference beyond the expected ones"},
        {"large", "6", "6", "no difference beyond the expected ones"},
        {"large", "4", "4", "no difference beyond the expected ones"},
        // 1800 services, 1401 slots: the services the receiver has no room for are lost.
        {"large", "3", "3", "399 differences beyond the expected ones: 399 removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example + " menu " + c.menu + " flash " + c.flash);
        const std::string original = test::ExamplePath(c.example + ".tnf").string();
        const std::string back = ThroughTheReceiver(dir, c.example, c.menu, c.flash);
        // Small or large, each trip in the table changes at least one service, so the plain diff
        // exits with 1 and shows a "~ service" line.
        const auto plain = RunCv3({"tnf", "diff", original, back});
        EXPECT_EQ(plain.exitCode, 1) << plain.err;
        EXPECT_NE(plain.out.find(" differences: "), std::string::npos) << LastLine(plain.out);
        EXPECT_NE(plain.out.find("\n~ service "), std::string::npos);

        const auto expected = RunCv3({"tnf", "diff", original, back, "--expect-roundtrip", c.menu, c.flash});
        // The exit code follows from the verdict's wording: "no difference ..." needs 0, and "399
        // differences ..." needs 1. A new case must keep to that wording.
        EXPECT_EQ(expected.exitCode, c.verdict.starts_with("no") ? 0 : 1) << expected.err;
        EXPECT_EQ(expected.err, "");
        EXPECT_EQ(LastLine(expected.out), c.verdict);
        // Changes held back are still counted in a line of their own, so a reader can see that the
        // lists are not identical.
        EXPECT_NE(expected.out.find("expected changes not shown: "), std::string::npos) << expected.out;
    }
}

TEST(TnfDiffCommand, AChangeBeyondTheTripStillShows) {
    test::TempDir dir;
    const std::string original = test::ExamplePath("small.tnf").string();
    std::string back = test::ReadText(ThroughTheReceiver(dir, "small", "3", "1"));
    // The original name has 20 characters and flash variant 1 keeps 19, which cuts the closing
    // "D".
    const std::string name = "Brightwater Sport H";  // the name as the receiver keeps it
    // Must stop the test here, since replace would throw on a position that was not found.
    ASSERT_NE(back.find(name), std::string::npos);
    back.replace(back.find(name), name.size(), "Brightwater 4K");
    test::WriteText(dir / "edited.tnf", back);

    const auto r = RunCv3({"tnf", "diff", original, "edited.tnf", "--expect-roundtrip", "3", "1"}, dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Takes the report up to the line that counts the hidden changes. The old value shown is the
    // full name from the first list, not the cut one that was in the file before the edit: the
    // diff compares with the original.
    EXPECT_EQ(r.out.substr(0, r.out.find("expected changes not shown")),
              "[SERVICE]\n~ service 3 on TS 100/1000: szServiceName \"Brightwater Sport HD\" → \"Brightwater 4K\"\n");
    EXPECT_EQ(LastLine(r.out), "1 difference beyond the expected ones: 1 changed");
}

TEST(TnfDiffCommand, JsonAndStandardInput) {
    test::TempDir dir;
    const std::string small = test::ReadText(test::ExamplePath("small.tnf"));
    std::string edited = small;
    // 20 is the length of the name replaced. The new one holds quotation marks on purpose, so that
    // the JSON output has to escape them.
    edited.replace(edited.find("Brightwater Sport HD"), 20, "Brightwater \"4K\"");
    test::WriteText(dir / "a.tnf", small);
    test::WriteText(dir / "b.tnf", edited);

    // Without --expect-roundtrip the field "expect_roundtrip" is null and "expected" is an empty
    // array; both stay in the output, so scripts can rely on the same keys.
    const auto json = RunCv3({"tnf", "diff", "--json", "a.tnf", "b.tnf"}, dir.path());
    EXPECT_EQ(json.exitCode, 1) << json.err;
    EXPECT_EQ(json.out,
              "{\"before\": \"a.tnf\", \"after\": \"b.tnf\", \"expect_roundtrip\": null, \"changes\": [{\"section\": "
              "\"[SERVICE]\", \"kind\": \"changed\", \"key\": \"service 3 on TS 100/1000\", \"fields\": [{\"name\": "
              "\"szServiceName\", \"before\": \"Brightwater Sport HD\", \"after\": \"Brightwater \\\"4K\\\"\"}]}], "
              "\"expected\": [], \"summary\": \"1 difference: 1 changed\", \"same\": false}\n");

    const std::string cv3 = (std::filesystem::path(CV3_BIN_DIR) / "cv3").string();
    // The shell takes cv3's path as $0. The plain report must be the same as with two named files,
    // which means that it can't mention its inputs.
    const auto piped = test::RunProgram("/bin/sh", {"-c", "\"$0\" tnf diff - b.tnf < a.tnf", cv3}, dir.path());
    EXPECT_EQ(piped.exitCode, 1) << piped.err;
    EXPECT_EQ(piped.out, RunCv3({"tnf", "diff", "a.tnf", "b.tnf"}, dir.path()).out);
    // Here "-" stands for the second list, and the options follow the file names. The JSON output
    // does name its inputs, and calls this one "stdin".
    const auto same = test::RunProgram("/bin/sh", {"-c", "\"$0\" tnf diff a.tnf - --json < a.tnf", cv3}, dir.path());
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_NE(same.out.find("\"after\": \"stdin\""), std::string::npos) << same.out;
    EXPECT_NE(same.out.find("\"same\": true}"), std::string::npos) << same.out;
}

// Trouble is exit 2, as with diff and cmp, so that 1 always means the lists differ.
TEST(TnfDiffCommand, UsageAndFileErrorsExitTwo) {
    test::TempDir dir;
    test::WriteText(dir / "bad.tnf", "[CALVORA V2 FILE]\r\n");
    test::WriteText(dir / "bad-number.tnf", "[CALVORA V3 FILE]\r\n[TS]\r\n0\t0\tfast\t27500\t0\t0\t1\t1\r\n");
    const std::string small = test::ExamplePath("small.tnf").string();
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;  // of stderr
    };
    // The cases mix files that can't be used with wrong command lines, as both end in 2. Standard
    // input can be read just once, hence the refusal of two dashes. 300 fails because a variant
    // code must lie in 0 to 255, while 9 lies in that range and is accepted below.
    const Case cases[] = {
        {{small, "missing.tnf"}, "cv3: missing.tnf: No such file or directory"},
        {{".", small}, "cv3: .: Is a directory"},
        {{small, "bad.tnf"},
         "cv3: bad.tnf: Corrupt data table.. (the first line is not [CALVORA V3 FILE]: not a TNF channel list)"},
        {{"bad-number.tnf", small}, "cv3: bad-number.tnf:3: 'fast' is not a valid integer value"},
        {{"-", "-"}, "cv3: tnf diff: only one of A and B can be - (stdin)"},
        {{small}, "cv3: B is required"},
        {{small, small, "--expect-roundtrip", "3"}, "cv3: --expect-roundtrip: At least 2 required but received 1"},
        {{small, small, "--expect-roundtrip", "300", "1"}, "cv3: --expect-roundtrip: Value 300 not in range 0 to 255"},
        {{small, small, "--antennas", "16"}, "cv3: --antennas requires --expect-roundtrip"},
        {{small, small, "--expect-roundtrip", "3", "1", "--antennas", "8"}, "cv3: --antennas: 8 not in {16,32}"},
        {{small, small, "--jsn"}, "cv3: tnf diff: unknown option \"--jsn\"; did you mean \"--json\"?"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"tnf", "diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunCv3(args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << c.firstLine;
        // Compares the first line alone, so a hint on usage may follow the message without
        // breaking the test.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.firstLine);
        EXPECT_EQ(r.out, "");
    }
    // A code the receiver family does not define is compared as the variant it acts as, with a warning.
    const auto unknown = RunCv3({"tnf", "diff", small, small, "--expect-roundtrip", "9", "1"});
    EXPECT_EQ(unknown.exitCode, 0);
    EXPECT_EQ(unknown.err,
              "cv3: warning: --expect-roundtrip: --menu 9 is no menu variant of the receiver family "
              "(0-6): it acts as menu variant 3\n");
    EXPECT_EQ(unknown.out, "no difference beyond the expected ones\n");
}

}  // namespace
}  // namespace cv3
