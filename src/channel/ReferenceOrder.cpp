/*
 * Turns reference text into sorted lines and pairs those lines with services. ParseReferenceList
 * splits the text and converts the number and ids of each line through Number and Ids, which throw
 * or yield nothing before a half-read line can be stored. MatchReference then answers with indexes
 * into the vector it is given, so ranks mean something only against that same sorted vector. No
 * state outlives a call.
 */
#include "channel/ReferenceOrder.h"

#include "channel/ServiceListing.h"

#include <algorithm>
#include <charconv>

namespace cv3 {

namespace {

// Converts the whole text or nothing: blanks around it are dropped, but a leftover character, as
// in "12x", or a value out of T's range, such as 65536 for std::uint16_t, gives nullopt.
template <typename T>
std::optional<T> Number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// An empty or blank ids part counts as no ids, not as an error.
std::optional<ServiceIds> Ids(std::string_view text, int line) {
    if (text.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
    std::uint16_t parts[3];
    for (int i = 0; i < 3; ++i) {
        // The third part takes all that is left, so a fourth number fails: "1-2-3-4" leaves "3-4",
        // which Number refuses.
        const std::size_t dash = i < 2 ? text.find('-') : text.size();
        const auto part = dash == std::string_view::npos ? std::nullopt : Number<std::uint16_t>(text.substr(0, dash));
        if (!part)
            throw ListLineError("'" + std::string(text.substr(0, 64)) +
                                    "' is not network-ts-service (three numbers from 0 to 65535)",
                                line);
        parts[i] = *part;
        text.remove_prefix(std::min(text.size(), dash + 1));
    }
    return ServiceIds{parts[0], parts[1], parts[2]};
}

}  // namespace

std::vector<ReferenceLine> ParseReferenceList(std::string_view text) {
    std::vector<ReferenceLine> lines;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(text.size(), end + 1));
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(' ') == std::string_view::npos || line.front() == '#') continue;
        const std::size_t first = line.find(';');
        const auto position = Number<long>(line.substr(0, first));
        if (!position)
            throw ListLineError("'" + std::string(line.substr(0, std::min<std::size_t>(first, 64))) +
                                    "' is not a number: reference lines are number;name;network-ts-service",
                                number);
        ReferenceLine entry{number, *position, {}, std::nullopt};
        if (first != std::string_view::npos) {
            std::string_view rest = line.substr(first + 1);
            // Splitting at the last semicolon keeps the others in the name: "7;A;B;1-2-3" gives
            // the name "A;B" and the ids 1-2-3.
            const std::size_t last = rest.rfind(';');
            entry.name = std::string(rest.substr(0, last));
            if (last != std::string_view::npos) entry.ids = Ids(rest.substr(last + 1), number);
        }
        lines.push_back(std::move(entry));
    }
    // Stable, so lines with equal numbers stay in file order; the resulting position, not the
    // number, becomes the rank.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ReferenceLine& a, const ReferenceLine& b) { return a.number < b.number; });
    return lines;
}

ReferenceMatch MatchReference(const std::vector<ReferenceCandidate>& candidates,
                              const std::vector<ReferenceLine>& reference) {
    ReferenceMatch match;
    match.rank.resize(candidates.size());
    std::vector<bool> used(reference.size());
    // One pass per way of matching, strongest first: a line taken by ids is not offered to a name.
    const auto pass = [&](auto matches, std::size_t& count) {
        for (std::size_t r = 0; r < reference.size(); ++r) {
            if (used[r]) continue;
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                // A rank of 0 still counts as taken, since the optional is tested and not its
                // value. Of several equal candidates the first free one wins, and a repeated line
                // takes the next.
                if (match.rank[c] || !matches(candidates[c], reference[r])) continue;
                match.rank[c] = r;
                used[r] = true;
                ++count;
                break;
            }
        }
    };
    pass([](const ReferenceCandidate& c, const ReferenceLine& r) { return r.ids && c.ids && *r.ids == *c.ids; },
         match.byIds);
    pass([](const ReferenceCandidate& c, const ReferenceLine& r) { return !r.name.empty() && c.name == r.name; },
         match.byName);
    pass([](const ReferenceCandidate& c, const ReferenceLine& r) {
        return !r.name.empty() && NameEquals(c.name, r.name);
    }, match.byName);
    return match;
}

}  // namespace cv3
