/*
 * Compares two channel lists as keyed records and renders the outcome as text. Comparison turns
 * each model into records, indexes them by section and key, and sorts every difference into either
 * the changes or the expected changes of a TnfDiff. DiffChannelModels runs it once; TnfDiffSummary
 * and RenderTnfDiff need only the resulting TnfDiff, which holds the keys and values as its own
 * strings. The rendering relies on the section order in which Run delivers the changes.
 */
#include "channel/TnfDiff.h"

#include <map>
#include <utility>

namespace cv3 {

namespace {

using tnf::Section;

using RecordIndex = std::map<std::pair<Section, std::string_view>, const TnfRecord*>;

// The index holds views of the keys and pointers to the records, so the vector must stay unchanged
// as long as the index is used. Where two records share a section and key, emplace keeps the
// first.
RecordIndex IndexOf(const std::vector<TnfRecord>& records) {
    RecordIndex index;
    for (const TnfRecord& r : records) index.emplace(std::pair(r.section, std::string_view(r.key)), &r);
    return index;
}

const TnfRecord* Find(const RecordIndex& index, const TnfRecord& record) {
    const auto it = index.find({record.section, record.key});
    return it == index.end() ? nullptr : it->second;
}

TnfRecordChange Whole(TnfChangeKind kind, const TnfRecord& r) { return {kind, r.section, r.key, r.fields, {}}; }

class Comparison {
public:
    Comparison(const ChannelModel& before, const ChannelModel& after, const ChannelModel* expected)
        : before_(ChannelRecords(before)),
          after_(ChannelRecords(after)),
          beforeIndex_(IndexOf(before_)),
          afterIndex_(IndexOf(after_)) {
        // The index is built from the member, after the assignment, because it points into that
        // vector's records.
        if (expected) {
            expected_ = ChannelRecords(*expected);
            expectedIndex_ = IndexOf(expected_);
        }
        diff_.withExpected = expected != nullptr;
    }

    // Moves the result out, so a Comparison is good for one call.
    TnfDiff Run() {
        // Section by section, so that a section's additions follow its other changes.
        auto b = before_.begin();
        auto a = after_.begin();
        while (b != before_.end() || a != after_.end()) {
            // Takes the lower section of the two cursors, or that of the one list still running.
            // With the first list at [TS] and the second at [NETWORK], [TS] goes first and the
            // second cursor waits. The section belongs to at least one cursor, so each round moves
            // forward.
            const Section section =
                b != before_.end() && (a == after_.end() || b->section <= a->section) ? b->section : a->section;
            for (; b != before_.end() && b->section == section; ++b) Compare(*b);
            for (; a != after_.end() && a->section == section; ++a)
                if (!Find(beforeIndex_, *a)) Added(*a);
        }
        return std::move(diff_);
    }

private:
    const TnfRecord* Expected(const TnfRecord& r) const {
        return diff_.withExpected ? Find(expectedIndex_, r) : nullptr;
    }

    void Compare(const TnfRecord& b) {
        const TnfRecord* a = Find(afterIndex_, b);
        if (!a) {
            // Expected when the expected list lacks it too; never for a service, which is lost.
            const bool asExpected = diff_.withExpected && !Expected(b) && b.section != Section::Service;
            (asExpected ? diff_.expected : diff_.changes).push_back(Whole(TnfChangeKind::Removed, b));
            return;
        }
        const TnfRecord* e = Expected(b);
        // One record can give two changes: its differing fields are split between shown and
        // expected, and a half left empty is dropped below.
        TnfRecordChange shown{TnfChangeKind::Changed, b.section, b.key, {}, {}};
        TnfRecordChange expected = shown;
        // Fields are paired by position, so both records must list them in the same order.
        for (std::size_t i = 0; i < b.fields.size() && i < a->fields.size(); ++i) {
            const TnfField& old = b.fields[i];
            const TnfField& now = a->fields[i];
            if (old.value == now.value) continue;
            // With 5 before and 7 now, an expected value of 7 makes the change expected; an
            // expected value of 6, or no expected record, leaves it among the ordinary changes.
            const bool asExpected = e && i < e->fields.size() && e->fields[i].value == now.value;
            (asExpected ? expected : shown).changed.push_back({old.name, old.value, now.value, old.text});
        }
        if (!shown.changed.empty()) diff_.changes.push_back(std::move(shown));
        if (!expected.changed.empty()) diff_.expected.push_back(std::move(expected));
    }

    void Added(const TnfRecord& a) {
        // An addition is judged as a whole: a single field that differs from the expected record
        // makes it an ordinary change.
        const TnfRecord* e = Expected(a);
        (e && e->fields == a.fields ? diff_.expected : diff_.changes).push_back(Whole(TnfChangeKind::Added, a));
    }

    // The records must be declared before the indexes: members are initialised in declaration
    // order, and IndexOf reads the finished vectors.
    std::vector<TnfRecord> before_, after_, expected_;
    RecordIndex beforeIndex_, afterIndex_, expectedIndex_;
    TnfDiff diff_;
};

std::string Shown(const std::string& value, bool text) { return text ? "\"" + value + "\"" : value; }

struct Counts {
    std::size_t added = 0, removed = 0, changed = 0;
    std::size_t total() const { return added + removed + changed; }
    void Count(TnfChangeKind kind) {
        ++(kind == TnfChangeKind::Added ? added : kind == TnfChangeKind::Removed ? removed : changed);
    }
    // Leaves out zero counts: 1 added, 0 removed and 2 changed give "1 added, 2 changed".
    std::string Text() const {
        std::string text;
        const auto part = [&](std::size_t n, const char* what) {
            if (n) text += (text.empty() ? "" : ", ") + std::to_string(n) + " " + what;
        };
        part(added, "added");
        part(removed, "removed");
        part(changed, "changed");
        return text;
    }
};

std::string RecordLine(const TnfRecordChange& c) {
    std::string line = c.kind == TnfChangeKind::Added ? "+ " : c.kind == TnfChangeKind::Removed ? "- " : "~ ";
    line += c.key;
    // The first field follows the key after a colon, the later ones after a comma. A change fills
    // either fields or changed, so one of the two loops has nothing to do.
    std::string sep = ": ";
    for (const TnfField& f : c.fields) {
        line += sep + std::string(f.name) + " " + Shown(f.value, f.text);
        sep = ", ";
    }
    for (const TnfFieldChange& f : c.changed) {
        line += sep + std::string(f.name) + " " + Shown(f.before, f.text) + " → " + Shown(f.after, f.text);
        sep = ", ";
    }
    return line + "\n";
}

std::string Lines(const std::vector<TnfRecordChange>& changes) {
    std::string out;
    // A marker line is written whenever the section differs from the previous record's, so the
    // changes must arrive grouped by section or markers would repeat.
    Section section = Section::None;
    for (const TnfRecordChange& c : changes) {
        if (c.section != section) {
            section = c.section;
            out += std::string(tnf::MarkerText(section)) + "\n";
        }
        out += RecordLine(c);
    }
    return out;
}

std::string CountsBySection(const std::vector<TnfRecordChange>& changes) {
    // The map is ordered by the Section enum, which puts the counts in file order.
    std::map<Section, Counts> counts;
    for (const TnfRecordChange& c : changes) counts[c.section].Count(c.kind);
    std::string text;
    for (const auto& [section, n] : counts)
        text += (text.empty() ? "" : "; ") + std::string(tnf::MarkerText(section)) + " " + n.Text();
    return text;
}

}  // namespace

TnfDiff DiffChannelModels(const ChannelModel& before, const ChannelModel& after, const TnfDiffOptions& options) {
    return Comparison(before, after, options.expected).Run();
}

std::string TnfDiffSummary(const TnfDiff& diff) {
    const char* beyond = diff.withExpected ? " beyond the expected ones" : "";
    // Only the ordinary changes count here; a diff that holds nothing but expected ones still
    // reads as "no difference beyond the expected ones".
    if (diff.same()) return std::string("no difference") + beyond;
    Counts n;
    for (const TnfRecordChange& c : diff.changes) n.Count(c.kind);
    return std::to_string(n.total()) + (n.total() == 1 ? " difference" : " differences") + beyond + ": " + n.Text();
}

std::string RenderTnfDiff(const TnfDiff& diff, bool showExpected) {
    std::string out = Lines(diff.changes);
    if (showExpected && !diff.expected.empty())
        out += "expected changes:\n" + Lines(diff.expected);
    else if (!diff.expected.empty())
        out += "expected changes not shown: " + CountsBySection(diff.expected) + "\n";
    return out + TnfDiffSummary(diff) + "\n";
}

}  // namespace cv3
