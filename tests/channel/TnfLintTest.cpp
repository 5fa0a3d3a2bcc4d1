// The TNF lint on small lists, one fault each: what it finds, on which line, and how grave it is.
#include "channel/TnfLint.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace cv3 {
namespace {

using Severity = TnfFinding::Severity;

// A clean list of every section: 2 transport streams, 1 network, 2 providers, favourites on line 13,
// services from line 15 (3 of them unless given), the menu record last.
std::string List(const std::string& services = "V\t1\t256\t512\t513\t512\t1\tFALSE\tFALSE\tFALSE\t0\t0\tOne\t0\r\n"
                                               "V\t2\t257\t514\t515\t514\t1\tFALSE\tFALSE\tFALSE\t1\t1\tTwo\t0\r\n"
                                               "A\t3\t258\t0\t516\t516\t2\tFALSE\tFALSE\tFALSE\t1\t1\tThree\t0\r\n",
                 const std::string& favorites = "0\t0\t0\r\n") {
    std::string menu;
    // The menu record has 44 fields: these 43 zeros, each with its TAB, and the closing 0 that the
    // return statement adds without one.
    for (int i = 0; i < 43; ++i) menu += "0\t";
    return "[CALVORA V3 FILE]\r\n[ANTENNA]\r\n0\t9750\t0\t0\t1\t1\t0\t1\tLNB\r\n"
           "[TS]\r\n0\t0\t10900\t27500\t0\t3\t1\t1\r\n0\t0\t11700\t27500\t1\t3\t1\t2\r\n"
           "[NETWORK]\r\nNet\r\n[PROVIDER]\r\nProv A\r\nProv B\r\n[FAVORITE]\r\n" + favorites +
           "[SERVICE]\r\n" + services + "[MENU]\r\n" + menu + "0\r\n";
}

// One file and what the lint must say about it. An empty found list means no finding at all;
// firstMessage is then not looked at.
struct Case {
    const char* what;
    std::string bytes;
    TnfLintLimits limits;
    std::vector<std::pair<int, Severity>> found;  // line and severity of each finding, in order
    std::string firstMessage;                     // part of the first finding's message
};

TEST(TnfLint, FindsEachFaultOnItsLine) {
    const std::string clean = List();
    // The name has 19 characters, so the limit of 12 in "long name" catches it. "favourite past
    // the services" reuses the line with default limits, where the length goes unreported and only
    // the favourite's index counts.
    const std::string overLong = "V\t1\t256\t512\t513\t512\t1\tFALSE\tFALSE\tFALSE\t0\t0\tA name far too long\t0\r\n";
    const Case cases[] = {
        {"clean", clean, {}, {}, ""},
        {"cut in the last line", clean.substr(0, clean.size() - 2), {}, {{19, Severity::Fault}}, "no line end"},
        {"cut before [MENU]", clean.substr(0, clean.find("[MENU]")), {}, {{17, Severity::Fault}}, "no [MENU] section"},
        {"header only", "[CALVORA V3 FILE]\r\n", {}, {{1, Severity::Fault}}, "header only"},
        {"LF line ends", "[CALVORA V3 FILE]\n[ANTENNA]\n", {}, {{1, Severity::Fault}}, "LF only"},
        {"byte-order mark", "\xEF\xBB\xBF" + clean, {}, {{1, Severity::Fault}}, "byte-order mark"},
        {"wrong header", "[CALVORA V2 FILE]\r\n", {}, {{1, Severity::Fault}}, "not a TNF channel list"},
        {"service past the TS table",
         List("V\t1\t256\t512\t513\t512\t1\tFALSE\tFALSE\tFALSE\t2\t0\tOne\t0\r\n"), {}, {{15, Severity::Fault}},
         "transport stream index 2 points past the 2 entries of [TS]"},
        {"service past the providers",
         List("V\t1\t256\t512\t513\t512\t1\tFALSE\tFALSE\tFALSE\t0\t7\tOne\t0\r\n"), {}, {{15, Severity::Fault}},
         "provider index 7"},
        {"favourite past the services", List(overLong, "0\t0\t1\r\n"), {}, {{13, Severity::Fault}},
         "service index 1 points past the 1 entries of [SERVICE]"},
        {"duplicate service",
         List("V\t1\t256\t512\t513\t512\t1\tFALSE\tFALSE\tFALSE\t0\t0\tOne\t0\r\n"
              "V\t1\t256\t512\t513\t512\t1\tFALSE\tFALSE\tFALSE\t0\t0\tOne again\t0\r\n"),
         {}, {{16, Severity::Warning}}, "already on line 15"},
        {"long name", List(overLong), {0, 12}, {{15, Severity::Warning}}, "cut to 12 characters"},
        {"over a variant's capacity", clean, {2, 0}, {{19, Severity::Warning}}, "3 services, but the receiver holds 2"},
        {"number that does not convert", List("V\tone\t256\t512\t513\t512\t1\tFALSE\tFALSE\tFALSE\t0\t0\tOne\t0\r\n"),
         {}, {{15, Severity::Fault}}, "'one' is not a valid integer value"},
        {"tolerated field read as 0", List("V\t1\t256\t512\t513\t512\t1\tFALSE\tFALSE\tFALSE\t0\t0\tOne\tone\r\n"),
         {}, {{15, Severity::Warning}}, "the service flag 'one' is not a number and reads as 0"},
        {"LF inside a line", List("V\t1\t256\t512\t513\t512\t1\tFALSE\tFALSE\tFALSE\t0\t0\tOne\t0\n"
                                  "V\t2\t257\t514\t515\t514\t1\tFALSE\tFALSE\tFALSE\t1\t1\tTwo\t0\r\n"),
         {}, {{15, Severity::Fault}, {15, Severity::Warning}}, "LF that is no line end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto findings = LintTnf(c.bytes, c.limits);
        std::vector<std::pair<int, Severity>> found;
        for (const TnfFinding& f : findings) found.emplace_back(f.line, f.severity);
        // Compares the whole sequence, so an extra finding, a missing one or a changed order fails
        // the case.
        EXPECT_EQ(found, c.found) << (findings.empty() ? "" : findings[0].message);
        // The check above doesn't stop the test on failure, so findings[0] needs its own guard.
        if (!findings.empty()) {
            EXPECT_NE(findings[0].message.find(c.firstMessage), std::string::npos) << findings[0].message;
        }
        // The expected answer comes from the table, not from the findings, so HasFault is checked
        // independently: a list with warnings alone must give false.
        const bool fault = std::any_of(c.found.begin(), c.found.end(), [](const auto& f) { return f.second == Severity::Fault; });
        EXPECT_EQ(HasFault(findings), fault);
    }
}

// Three inputs must lead back to the same bytes: LF line ends, a leading byte-order mark, and a
// list that needs no repair, which must come out unchanged.
TEST(TnfLint, FixLineEndsRepairsWhatItReports) {
    const std::string clean = List();
    std::string lf;
    for (const char ch : clean)
        if (ch != '\r') lf += ch;
    EXPECT_EQ(FixLineEnds(lf), clean);
    EXPECT_EQ(FixLineEnds("\xEF\xBB\xBF" + clean), clean);
    EXPECT_EQ(FixLineEnds(clean), clean);
    // Both defects at once: the repaired text must pass the lint without even a warning.
    EXPECT_TRUE(LintTnf(FixLineEnds("\xEF\xBB\xBF" + lf), {}).empty());
}

}  // namespace
}  // namespace cv3
