// Channel lists compared by record key: small lists that differ in one way each, and the rules that
// make a change expected.
#include "channel/TnfDiff.h"

#include "channel/TnfTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cv3 {
namespace {

// Must stay above kBase: constants in one file are initialized from top to bottom, and kBase is
// built from this one. The PIN 1234 is the one value the tests change, found by "\t1234\t", so no
// other field may hold it. The text has no line end; whoever uses it adds one.
const std::string kMenu =
    "0\t0\t0\t0\t100\t0\t1\t0\t0\t0\t0\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1234\t0\t0\t0"
    "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0";

// Two transport streams on two networks, two providers, three services, one favourite (ZDF).
const std::string kBase = test::TnfText(
    "[ANTENNA]\r\n0\t9750000\t0\t0\t1\t0\t0\t0\tAstra\r\n"
    "[TS]\r\n0\t0\t11494000\t22000\t0\t3\t1\t1101\r\n0\t1\t12188000\t27500\t1\t3\t1\t1079\r\n"
    "[NETWORK]\r\nAstra\r\nHotbird\r\n"
    "[PROVIDER]\r\nARD\r\nZDF\r\n"
    "[FAVORITE]\r\n0\t0\t1\r\n"
    "[SERVICE]\r\n"
    "V\t28106\t100\t101\t102\t101\t1\tFALSE\tFALSE\tFALSE\t0\t0\tDas Erste\t0\r\n"
    "V\t28006\t200\t201\t202\t201\t1\tFALSE\tFALSE\tFALSE\t1\t1\tZDF\t0\r\n"
    "A\t28108\t300\t0\t302\t0\t2\tFALSE\tFALSE\tTRUE\t0\t0\tBayern 3\t0\r\n"
    "[MENU]\r\n" +
    kMenu + "\r\n");

// Changes the first match only, so the text to find must be long enough to hit the right row:
// "ZDF" alone would hit the provider, "FALSE\t1\t1\tZDF" hits the service. A text that isn't there
// fails the test and leaves the list as it was, where replace would throw.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Both models are gone when this returns, while the callers go on to render the result, so a
// TnfDiff must not refer to them. The expected model is passed as a pointer because it may be
// absent.
TnfDiff Diff(const std::string& before, const std::string& after, const ChannelModel* expected = nullptr) {
    return DiffChannelModels(*test::ReadTnf(before), *test::ReadTnf(after), {expected});
}

// The report without its summary line.
std::string Report(const TnfDiff& diff) {
    std::string text = RenderTnfDiff(diff);
    // The search starts before the closing line break, so it finds the one in front of the
    // summary. If the summary is the only line, rfind gives npos, npos + 1 is 0, and nothing is
    // left, which is what the cases without differences compare with.
    text.erase(text.rfind('\n', text.size() - 2) + 1);
    return text;
}

TEST(TnfDiff, EachKindOfChangeShowsAsTheRecordsItTouches) {
    // Every table in another order, the indexes following: the same list.
    const std::string reordered = test::TnfText(
        "[ANTENNA]\r\n0\t9750000\t0\t0\t1\t0\t0\t0\tAstra\r\n"
        "[TS]\r\n0\t0\t12188000\t27500\t1\t3\t1\t1079\r\n0\t1\t11494000\t22000\t0\t3\t1\t1101\r\n"
        "[NETWORK]\r\nHotbird\r\nAstra\r\n"
        "[PROVIDER]\r\nZDF\r\nARD\r\n"
        "[FAVORITE]\r\n0\t0\t1\r\n"
        "[SERVICE]\r\n"
        "A\t28108\t300\t0\t302\t0\t2\tFALSE\tFALSE\tTRUE\t1\t1\tBayern 3\t0\r\n"
        "V\t28006\t200\t201\t202\t201\t1\tFALSE\tFALSE\tFALSE\t0\t0\tZDF\t0\r\n"
        "V\t28106\t100\t101\t102\t101\t1\tFALSE\tFALSE\tFALSE\t1\t1\tDas Erste\t0\r\n"
        "[MENU]\r\n" +
        kMenu + "\r\n");
    // Uses transport stream 0 and provider 0, so the report must resolve them to "TS 1/1101" and
    // "ARD".
    const std::string arte = "V\t28724\t400\t401\t402\t401\t1\tFALSE\tFALSE\tFALSE\t0\t0\tarte\t0\r\n";
    struct Case {
        const char* what;
        std::string after;
        std::string report;
    };
    // Records are matched by ids and names, not by their place in the table, and indexes are
    // printed as what they point to. A service's key includes its transport stream, so moving ZDF
    // is a removal and an addition, and takes its favourite with it. Renaming a network also
    // changes the stream that uses it. A second record with the same key gets "#2", and an index
    // past its table is shown as missing instead of ending the comparison.
    const Case cases[] = {
        {"the same list", kBase, ""},
        {"reordered lines", reordered, ""},
        {"a service added", Replaced(kBase, "[MENU]", arte + "[MENU]"),
         "[SERVICE]\n+ service 28724 on TS 1/1101: type V, wPmtPID 400, wVideoPID 401, wAudioPID 402, wPCRPID 401, "
         "ServiceKind 1, bParentLock FALSE, bSkipService FALSE, bScrambled FALSE, provider \"ARD\", "
         "szServiceName \"arte\", wServiceFlag 0\n"},
        {"a service removed",
         Replaced(kBase, "A\t28108\t300\t0\t302\t0\t2\tFALSE\tFALSE\tTRUE\t0\t0\tBayern 3\t0\r\n", ""),
         "[SERVICE]\n- service 28108 on TS 1/1101: type A, wPmtPID 300, wVideoPID 0, wAudioPID 302, wPCRPID 0, "
         "ServiceKind 2, bParentLock FALSE, bSkipService FALSE, bScrambled TRUE, provider \"ARD\", "
         "szServiceName \"Bayern 3\", wServiceFlag 0\n"},
        {"a service changed",
         Replaced(kBase, "200\t201\t202\t201\t1\tFALSE\tFALSE\tFALSE\t1\t1\tZDF",
                  "200\t211\t202\t201\t1\tTRUE\tFALSE\tFALSE\t1\t1\tZDF HD"),
         "[SERVICE]\n~ service 28006 on TS 1/1079: wVideoPID 201 → 211, bParentLock FALSE → TRUE, "
         "szServiceName \"ZDF\" → \"ZDF HD\"\n"},
        {"a service moved to the other transport stream", Replaced(kBase, "FALSE\t1\t1\tZDF", "FALSE\t0\t1\tZDF"),
         "[FAVORITE]\n- favourite 0/0 service 28006 on TS 1/1079\n+ favourite 0/0 service 28006 on TS 1/1101\n"
         "[SERVICE]\n- service 28006 on TS 1/1079: type V, wPmtPID 200, wVideoPID 201, wAudioPID 202, wPCRPID 201, "
         "ServiceKind 1, bParentLock FALSE, bSkipService FALSE, bScrambled FALSE, provider \"ZDF\", "
         "szServiceName \"ZDF\", wServiceFlag 0\n"
         "+ service 28006 on TS 1/1101: type V, wPmtPID 200, wVideoPID 201, wAudioPID 202, wPCRPID 201, "
         "ServiceKind 1, bParentLock FALSE, bSkipService FALSE, bScrambled FALSE, provider \"ZDF\", "
         "szServiceName \"ZDF\", wServiceFlag 0\n"},
        {"a transport stream changed", Replaced(kBase, "0\t1\t12188000\t27500", "0\t0\t12188500\t27500"),
         "[TS]\n~ TS 1/1079: network \"Hotbird\" → \"Astra\", dwFrequency 12188000 → 12188500\n"},
        {"a network renamed", Replaced(kBase, "Hotbird", "Eutelsat"),
         "[TS]\n~ TS 1/1079: network \"Hotbird\" → \"Eutelsat\"\n"
         "[NETWORK]\n- network \"Hotbird\"\n+ network \"Eutelsat\"\n"},
        {"a favourite added", Replaced(kBase, "[FAVORITE]\r\n", "[FAVORITE]\r\n1\t0\t2\r\n"),
         "[FAVORITE]\n+ favourite 1/0 service 28108 on TS 1/1101\n"},
        {"an antenna changed and one added",
         Replaced(kBase, "9750000\t0\t0\t1\t0\t0\t0\tAstra\r\n",
                  "10600000\t0\t0\t1\t0\t0\t0\tAstra\r\n3\t9750000\t0\t0\t2\t0\t0\t0\tHotbird\r\n"),
         "[ANTENNA]\n~ antenna slot 0: dwLNBFreq 9750000 → 10600000\n"
         "+ antenna slot 3: dwLNBFreq 9750000, wPosition 0, wMovement 0, ucSatelliteId 2, ucOtherSetting 0, "
         "ucMotorControl 0, ucDiseqcCmd 0, szLNBName \"Hotbird\"\n"},
        {"a menu setting changed", Replaced(kBase, "\t1234\t", "\t4321\t"), "[MENU]\n~ menu: nPINCode 1234 → 4321\n"},
        {"a service twice, and an index past its table",
         Replaced(kBase, "[MENU]",
                  "V\t28106\t100\t101\t102\t101\t1\tFALSE\tFALSE\tFALSE\t0\t0\tDas Erste\t0\r\n"
                  "V\t1\t0\t0\t0\t0\t0\tFALSE\tFALSE\tFALSE\t7\t9\tX\t0\r\n[MENU]"),
         "[SERVICE]\n+ service 28106 on TS 1/1101 #2: type V, wPmtPID 100, wVideoPID 101, wAudioPID 102, "
         "wPCRPID 101, ServiceKind 1, bParentLock FALSE, bSkipService FALSE, bScrambled FALSE, provider \"ARD\", "
         "szServiceName \"Das Erste\", wServiceFlag 0\n"
         "+ service 1 on TS index 7 (missing): type V, wPmtPID 0, wVideoPID 0, wAudioPID 0, wPCRPID 0, "
         "ServiceKind 0, bParentLock FALSE, bSkipService FALSE, bScrambled FALSE, provider index 9 (missing), "
         "szServiceName \"X\", wServiceFlag 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TnfDiff diff = Diff(kBase, c.after);
        // The flag and the text must agree: a case without report lines is one in which the lists
        // count as the same.
        EXPECT_EQ(diff.same(), c.report.empty());
        EXPECT_EQ(Report(diff), c.report);
        // No expected list was given, so nothing may be put aside as expected.
        EXPECT_TRUE(diff.expected.empty());
        // The other way round, additions are removals and old and new change places.
        EXPECT_EQ(Diff(c.after, kBase).changes.size(), diff.changes.size());
    }
}

TEST(TnfDiff, TheSummaryCountsTheRecords) {
    // The rename gives one network removed, one added and one changed on the transport stream; the
    // PIN adds a changed menu. That makes 1 added, 1 removed and 2 changed, 4 in all.
    const std::string after = Replaced(Replaced(kBase, "Hotbird", "Eutelsat"), "\t1234\t", "\t4321\t");
    const TnfDiff diff = Diff(kBase, after);
    EXPECT_EQ(TnfDiffSummary(diff), "4 differences: 1 added, 1 removed, 2 changed");
    // Cuts the last line out of the rendered report, to show that it is the summary with a line
    // end added.
    EXPECT_EQ(RenderTnfDiff(diff).substr(RenderTnfDiff(diff).rfind('\n', RenderTnfDiff(diff).size() - 2) + 1),
              "4 differences: 1 added, 1 removed, 2 changed\n");
    EXPECT_EQ(TnfDiffSummary(Diff(kBase, Replaced(kBase, "\t1234\t", "\t4321\t"))), "1 difference: 1 changed");
    EXPECT_EQ(RenderTnfDiff(Diff(kBase, kBase)), "no difference\n");
}

// The expected list: what the first list becomes by design. The second list's changes that match it
// are expected; the others, and every service lost, still count.
TEST(TnfDiff, ChangesTheExpectedListSharesAreExpected) {
    // By design: a network's and a service's name cut, the favourite gone, the radio service left out.
    const std::string trip = Replaced(Replaced(Replaced(Replaced(kBase, "Hotbird", "Hotb"), "Das Erste", "Das E"),
                                               "[FAVORITE]\r\n0\t0\t1\r\n", "[FAVORITE]\r\n"),
                                      "A\t28108\t300\t0\t302\t0\t2\tFALSE\tFALSE\tTRUE\t0\t0\tBayern 3\t0\r\n", "");
    // Kept in a variable for the whole test, as the calls below pass a plain pointer to it.
    const auto expected = test::ReadTnf(trip);

    // The list compared is the expected list itself. The radio service is still reported, although
    // the expected list lacks it too: a lost service counts whether or not the trip explains it.
    // The lost favourite and the cut names don't.
    const TnfDiff same = Diff(kBase, trip, expected.get());
    EXPECT_EQ(Report(same),
              "[SERVICE]\n- service 28108 on TS 1/1101: type A, wPmtPID 300, wVideoPID 0, wAudioPID 302, wPCRPID 0, "
              "ServiceKind 2, bParentLock FALSE, bSkipService FALSE, bScrambled TRUE, provider \"ARD\", "
              "szServiceName \"Bayern 3\", wServiceFlag 0\n"
              "expected changes not shown: [TS] 1 changed; [NETWORK] 1 added, 1 removed; [FAVORITE] 1 removed; "
              "[SERVICE] 1 changed\n");
    EXPECT_EQ(TnfDiffSummary(same), "1 difference beyond the expected ones: 1 removed");

    // The service kept, the other changes as expected: nothing beyond them.
    const std::string kept =
        Replaced(trip, "[MENU]", "A\t28108\t300\t0\t302\t0\t2\tFALSE\tFALSE\tTRUE\t0\t0\tBayern 3\t0\r\n[MENU]");
    // The service is back as the first list has it, so it is no change at all, and the rest
    // matches the expected list. The count of real differences falls to none.
    const TnfDiff none = Diff(kBase, kept, expected.get());
    EXPECT_TRUE(none.same());
    EXPECT_EQ(TnfDiffSummary(none), "no difference beyond the expected ones");
    // The second argument prints the expected changes in full where the default gives a count for
    // each section.
    EXPECT_EQ(RenderTnfDiff(none, true),
              "expected changes:\n[TS]\n~ TS 1/1079: network \"Hotbird\" → \"Hotb\"\n"
              "[NETWORK]\n- network \"Hotbird\"\n+ network \"Hotb\"\n"
              "[FAVORITE]\n- favourite 0/0 service 28006 on TS 1/1079\n"
              "[SERVICE]\n~ service 28106 on TS 1/1101: szServiceName \"Das Erste\" → \"Das E\"\n"
              "no difference beyond the expected ones\n");
    // The unchanged list is no difference either.
    EXPECT_TRUE(Diff(kBase, kBase, expected.get()).same());

    // A name other than the expected one, a field the trip does not touch, a record added that the
    // expected list does not hold as it is: differences, with the first list's values.
    const std::string planted =
        Replaced(Replaced(Replaced(kept, "Das E", "Das X"), "\t1234\t", "\t4321\t"), "Hotb", "Hot");
    // The removed network "Hotbird" and the lost favourite are as expected and stay hidden, while
    // the new name "Hot" is not the expected "Hotb" and shows. So a rename can be split, with its
    // removal expected and its addition real. The old values are the first list's, "Das Erste" and
    // not the cut "Das E".
    const TnfDiff real = Diff(kBase, planted, expected.get());
    EXPECT_EQ(Report(real),
              "[TS]\n~ TS 1/1079: network \"Hotbird\" → \"Hot\"\n"
              "[NETWORK]\n+ network \"Hot\"\n"
              "[SERVICE]\n~ service 28106 on TS 1/1101: szServiceName \"Das Erste\" → \"Das X\"\n"
              "[MENU]\n~ menu: nPINCode 1234 → 4321\n"
              "expected changes not shown: [NETWORK] 1 removed; [FAVORITE] 1 removed\n");
}

}  // namespace
}  // namespace cv3
