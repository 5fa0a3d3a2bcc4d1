// Comparing two channel lists record by record (TnfRecords.h), not line by line: which records the
// second list adds, which it removes, and which fields of the records both hold it changes. Moving
// lines (services TV first, transport streams in another order) is no difference.
//
// A comparison can be told what the first list becomes by design (TnfDiffOptions::expected, e.g.
// after a trip through the receiver: convert/RoundTrip.h). A difference the second list shares with
// that list is expected: a field whose new value is the expected one, a record removed that the
// expected list lacks too, a record added that the expected list holds as it is. A service removed is
// never expected: a receiver without room for it loses it, and losing services is what a comparison
// after a trip must show (a service that only moved to another key because its transport stream
// index pointed past the table, a fault `cv3 tnf check` reports, shows as removed too). Expected
// changes are kept apart from the others, so "no difference beyond the expected ones" is one test.
//
// Pure functions; thread-safe.
#pragma once

#include "channel/ChannelModel.h"
#include "channel/TnfRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

enum class TnfChangeKind { Added, Removed, Changed };

struct TnfFieldChange {
    std::string_view name;
    std::string before;
    std::string after;
    bool text = false;  // a name, shown in quotes
};

struct TnfRecordChange {
    TnfChangeKind kind = TnfChangeKind::Changed;
    tnf::Section section = tnf::Section::None;
    std::string key;
    std::vector<TnfField> fields;         // Added, Removed: the record's fields
    std::vector<TnfFieldChange> changed;  // Changed: the fields that differ, in line order
};

struct TnfDiffOptions {
    // What the first list becomes by design; null: every difference counts.
    const ChannelModel* expected = nullptr;
};

struct TnfDiff {
    // In section order; within a section the first list's records (removed, changed) in its order,
    // then the records the second list adds, in its order.
    std::vector<TnfRecordChange> changes;
    // The expected changes, in the same order; a record can be in both with different fields.
    std::vector<TnfRecordChange> expected;
    bool withExpected = false;  // compared against an expected list

    bool same() const { return changes.empty(); }
};

TnfDiff DiffChannelModels(const ChannelModel& before, const ChannelModel& after, const TnfDiffOptions& options = {});

// One line: "no difference", "no difference beyond the expected ones", or
// "3 differences: 1 added, 1 removed, 1 changed" (with " beyond the expected ones" when compared
// against an expected list).
std::string TnfDiffSummary(const TnfDiff& diff);

// The report as `cv3 tnf diff` prints it: for each section with changes its marker line, then one
// line per record,
//   "- KEY: field value, field value, ..."    removed
//   "+ KEY: field value, ..."                 added
//   "~ KEY: field old → new, field old → new" changed
// (names in double quotes); with `showExpected` the expected changes the same way after
// "expected changes:"; else, when there are any, one line counting them per section,
// "expected changes not shown: [NETWORK] 1 added, 1 removed; [SERVICE] 12 changed"; then the
// summary line. Every line ends in "\n".
std::string RenderTnfDiff(const TnfDiff& diff, bool showExpected = false);

}  // namespace cv3
