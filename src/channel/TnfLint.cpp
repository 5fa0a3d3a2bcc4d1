/*
 * Checks the bytes of a TNF file and reports what it finds by line, without building a channel
 * model. Run first rules out encodings that hide the header, then passes each line to Line, which
 * either switches section or checks the fields of a record. On the way it counts table entries and
 * collects references, and the closing checks use these once the whole text is read. Faults and
 * warnings go through Add into one list, sorted by line at the end. FixLineEnds and HasFault work
 * on their own, on raw bytes and on finished findings.
 */
#include "channel/TnfLint.h"

#include "channel/ChannelModel.h"
#include "channel/TnfFormat.h"
#include "channel/TnfLines.h"
#include "channel/TnfReader.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>

namespace cv3 {

namespace {

using tnf::Section;
using Severity = TnfFinding::Severity;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A reference from one record to an entry of a table, checked once every table is read.
struct Reference {
    // Kept with the reference, because line_ has moved on by the time it is checked.
    int line;
    Section table;
    std::int64_t index;
    const char* what;
};

// Holds the state of one pass over one file. Run moves the findings out and does not reset the
// counts, so each file needs a fresh object.
class Lint {
public:
    explicit Lint(const TnfLintLimits& limits) : limits_(limits) {}

    std::vector<TnfFinding> Run(std::string_view bytes) {
        // Comes first because either encoding problem would also fail the header test below, with
        // a message that hides the real cause.
        if (!CheckEncoding(bytes)) return std::move(findings_);
        tnf::LineSplitter lines(bytes);
        std::string_view line;
        // On empty input Next leaves the line empty, so the header test reports it.
        lines.Next(line);
        if (line != tnf::kHeader) {
            Add(Severity::Fault, 1, "the first line is not " + std::string(tnf::kHeader) + ": not a TNF channel list");
            return std::move(findings_);
        }
        int last = 1;
        bool lastEnded = lines.ended();
        while (lines.Next(line)) {
            last = lines.number();
            lastEnded = lines.ended();
            // LineSplitter ends a line only at a CR and drops just the LF that follows it, so an
            // LF still inside the line stood alone in the file.
            if (line.find('\n') != std::string_view::npos)
                Add(Severity::Fault, last, "an LF that is no line end joins two lines into one record");
            Line(line, last);
        }
        if (!lastEnded)
            Add(Severity::Fault, last, "the last line has no line end: the file is cut short");
        // These checks need the complete section flags and counts, so they must follow the loop.
        CheckSections(last);
        CheckReferences();
        CheckCapacity(last);
        // The closing checks append findings for earlier lines, hence the sort. It is stable so
        // that findings on the same line stay in the order they were made.
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const TnfFinding& a, const TnfFinding& b) { return a.line < b.line; });
        return std::move(findings_);
    }

private:
    // False when the reader would not even find the header.
    bool CheckEncoding(std::string_view bytes) {
        if (bytes.starts_with(kByteOrderMark)) {
            Add(Severity::Fault, 1, "the file starts with a UTF-8 byte-order mark, which hides the header: save it "
                                    "without one (cv3 tnf normalize --fix-line-ends removes it)");
            return false;
        }
        // Applies only when there is no CR at all. A file with mixed line ends passes here, and
        // its stray LFs are reported line by line in Run.
        if (bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos) {
            Add(Severity::Fault, 1, "the lines end in LF only, so the whole file reads as one line: convert them to "
                                    "CR LF (cv3 tnf normalize --fix-line-ends, or unix2dos)");
            return false;
        }
        return true;
    }

    void Line(std::string_view line, int number) {
        // A marker anywhere in the line makes it a marker line, and its fields are then not
        // checked as a record.
        for (const tnf::Marker& marker : tnf::kMarkers)
            if (line.find(marker.text) != std::string_view::npos) {
                Marker(marker.section, number);
                return;
            }
        // The field checks below take their line number from here, so it must be set before any of
        // them runs.
        line_ = number;
        switch (section_) {
            case Section::None: break;
            case Section::Antenna: Antenna(line); break;
            case Section::TS: TransportStream(line); break;
            // Networks and providers are only counted; the counts are what the references to them
            // are checked against.
            case Section::Network: ++counts_[Index(Section::Network)]; break;
            case Section::Provider: ++counts_[Index(Section::Provider)]; break;
            case Section::Favorite: Favorite(line); break;
            case Section::Service: Service(line); break;
            case Section::Menu: Menu(line); break;
        }
    }

    void Marker(Section section, int number) {
        // Relies on the Section enum standing in file order. [NETWORK] after [PROVIDER] gives a
        // warning; the same marker twice in a row does not. The comparison is with the section
        // just before, not with the furthest one reached.
        if (section_ != Section::None && Index(section) < Index(section_))
            Add(Severity::Warning, number, std::string(tnf::MarkerText(section)) + " comes after " +
                                               std::string(tnf::MarkerText(section_)));
        section_ = section;
        seen_[Index(section)] = true;
    }

    // `field` as a number (any that one of the reader's fields takes), or nothing.
    std::optional<std::int64_t> Quiet(std::string_view field) const {
        // A failed conversion becomes an empty result, which lets Number call it a fault and
        // Tolerated a warning.
        try {
            return TnfStrToUInt32(field, line_);
        } catch (const EConvertError&) {
            return std::nullopt;
        }
    }
    // As Quiet; a fault when it does not convert, for the reader stops there.
    std::optional<std::int64_t> Number(std::string_view field) {
        const auto value = Quiet(field);
        if (!value) Add(Severity::Fault, line_, "'" + std::string(field.substr(0, 64)) + "' is not a valid integer value");
        return value;
    }
    // As Quiet, for a field the reader takes as 0 when it does not convert.
    std::optional<std::int64_t> Tolerated(std::string_view field, const char* what) {
        // The caller gets nothing rather than 0 for a bad field, and can so tell it from a real 0.
        const auto value = Quiet(field);
        if (!value)
            Add(Severity::Warning, line_, std::string(what) + " '" + std::string(field.substr(0, 64)) +
                                              "' is not a number and reads as 0");
        return value;
    }
    // Checks that the first `count` fields convert; returns what is left of the line.
    std::string_view Strict(std::string_view line, int count) {
        for (int i = 0; i < count; ++i) Number(GetItemFromString(line));
        return line;
    }

    void Antenna(std::string_view line) {
        Number(GetItemFromString(line));
        Tolerated(GetItemFromString(line), "the LNB frequency");
        Strict(line, 6);
    }

    void TransportStream(std::string_view line) {
        // Counted before its fields are checked, so a faulty record still takes up its place and
        // later indexes keep their meaning.
        ++counts_[Index(Section::TS)];
        Number(GetItemFromString(line));
        // Network 0 is also what a field that does not convert reads as: no reference to check.
        if (const auto n = Tolerated(GetItemFromString(line), "the network index"); n && *n != 0)
            references_.push_back({line_, Section::Network, *n, "network"});
        line = Strict(line, 5);
        // The last field is whatever remains of the line, and an empty one counts as 0.
        Tolerated(line.empty() ? "0" : line, "the transport stream id");
    }

    void Favorite(std::string_view line) {
        Number(GetItemFromString(line));
        Number(GetItemFromString(line));
        // The services normally come after the favourites, so the index can only be noted here and
        // is checked at the end.
        if (const auto entry = Number(line.empty() ? "0" : line))
            references_.push_back({line_, Section::Service, *entry, "service"});
    }

    // Fields are taken strictly by position. Those that need no check, such as the type and the
    // flags, must still be read off, or every later field would shift.
    void Service(std::string_view line) {
        ++counts_[Index(Section::Service)];
        GetItemFromString(line);  // V or A
        const auto id = Number(GetItemFromString(line));
        line = Strict(line, 5);
        for (int i = 0; i < 3; ++i) GetItemFromString(line);  // the TRUE/FALSE flags
        const auto ts = Number(GetItemFromString(line));
        const auto provider = Number(GetItemFromString(line));
        const std::string_view name = GetItemFromString(line);
        Tolerated(line.empty() ? "0" : line, "the service flag");
        if (ts) references_.push_back({line_, Section::TS, *ts, "transport stream"});
        if (provider) references_.push_back({line_, Section::Provider, *provider, "provider"});
        if (id && ts && !services_.emplace(std::pair(*id, *ts), line_).second)
            Add(Severity::Warning, line_, "service id " + std::to_string(*id) + " on transport stream " +
                                              std::to_string(*ts) + " is already on line " +
                                              std::to_string(services_[{*id, *ts}]));
        // A limit of 0 turns the check off. The length is counted in bytes.
        if (limits_.nameLength > 0 && name.size() > limits_.nameLength)
            Add(Severity::Warning, line_, "the name \"" + std::string(name) + "\" will be cut to " +
                                              std::to_string(limits_.nameLength) + " characters");
    }

    void Menu(std::string_view line) {
        menuRecord_ = true;
        // Reads 43 fields one by one; the 44th is the rest of the line. Stopping at the first bad
        // field keeps one garbled record from filling the report with findings.
        for (int i = 1; i < tnf::kMenuFieldCount; ++i)
            if (!Number(GetItemFromString(line))) return;
        Number(line.empty() ? "0" : line);
    }

    void CheckSections(int last) {
        // Without any marker one finding says it all, instead of one for each of the seven
        // sections.
        if (std::none_of(seen_.begin(), seen_.end(), [](bool seen) { return seen; })) {
            Add(Severity::Fault, last, "the file holds the header only: no channel data");
            return;
        }
        for (const tnf::Marker& marker : tnf::kMarkers)
            if (!seen_[Index(marker.section)])
                Add(Severity::Fault, last, "no " + std::string(marker.text) + " section: the file ends early");
        if (seen_[Index(Section::Menu)] && !menuRecord_)
            Add(Severity::Fault, last, "the file ends inside the [MENU] section, before its record");
    }

    void CheckReferences() {
        for (const Reference& r : references_) {
            const std::size_t count = counts_[Index(r.table)];
            // Indexes count from 0: with 12 entries, 11 is the last good one and 12 is reported.
            if (r.index >= 0 && static_cast<std::size_t>(r.index) < count) continue;
            Add(Severity::Fault, r.line, std::string(r.what) + " index " + std::to_string(r.index) +
                                             " points past the " + std::to_string(count) + " entries of " +
                                             std::string(tnf::MarkerText(r.table)));
        }
    }

    void CheckCapacity(int last) {
        const std::size_t services = counts_[Index(Section::Service)];
        // A limit of 0 stands for the full table size, and a larger limit than that is cut down to
        // it. With room for 500, a list of 510 services is reported with 10 left out.
        const std::size_t room = std::min<std::size_t>(limits_.services ? limits_.services : kMaxServices, kMaxServices);
        if (services > room)
            Add(Severity::Warning, last, std::to_string(services) + " services, but the receiver holds " +
                                             std::to_string(room) + ": " + std::to_string(services - room) +
                                             " will be left out");
    }

    static std::size_t Index(Section s) { return static_cast<std::size_t>(s); }

    void Add(Severity severity, int line, std::string message) {
        findings_.push_back({severity, line, std::move(message)});
    }

    TnfLintLimits limits_;
    std::vector<TnfFinding> findings_;
    Section section_ = Section::None;
    int line_ = 0;
    // Both arrays are indexed by Section value: seven sections plus None, whose slot 0 stays
    // unused. A new section needs them enlarged.
    std::array<bool, 8> seen_{};
    std::array<std::size_t, 8> counts_{};
    std::vector<Reference> references_;
    std::map<std::pair<std::int64_t, std::int64_t>, int> services_;
    bool menuRecord_ = false;
};

}  // namespace

std::vector<TnfFinding> LintTnf(std::string_view fileBytes, const TnfLintLimits& limits) {
    return Lint(limits).Run(fileBytes);
}

std::string FixLineEnds(std::string_view fileBytes) {
    if (fileBytes.starts_with(kByteOrderMark)) fileBytes.remove_prefix(kByteOrderMark.size());
    std::string fixed;
    fixed.reserve(fileBytes.size() + fileBytes.size() / 16);
    // Adds a CR only before an LF that lacks one, so "a\nb\r\n" becomes "a\r\nb\r\n" and line ends
    // already in order stay as they are. A CR without an LF is copied unchanged.
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        if (fileBytes[i] == '\n' && (i == 0 || fileBytes[i - 1] != '\r')) fixed += '\r';
        fixed += fileBytes[i];
    }
    return fixed;
}

// Warnings alone do not count, and an empty list gives false.
bool HasFault(const std::vector<TnfFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const TnfFinding& f) { return f.severity == TnfFinding::Severity::Fault; });
}

}  // namespace cv3
