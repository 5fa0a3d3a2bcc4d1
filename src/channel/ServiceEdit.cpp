/*
 * Applies edits to a copied service table and writes them back into a model at the end. Operations
 * turn addresses into positions in services_ through Find and FindAll, then change that vector or
 * the favourite lists. Favourites hold a service's origin, its index in the starting table, which
 * stays fixed while positions shift; Result translates origins into final indexes. Positions are
 * valid only until services_ is next changed, so operations resolve, check and describe first and
 * modify last. Numbers shown to the user come from Order, which puts TV services before radio.
 */
#include "channel/ServiceEdit.h"

#include "channel/TnfFormat.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace cv3 {

namespace {

// Type 0 is TV; each other value is handled as radio.
bool IsTV(const DTServiceInfo& s) { return s.ServiceType == 0; }

// Takes unsigned decimal digits over the whole text, without a sign or blanks. Callers trim first,
// so " 12 " works as an address while "id: 12" does not.
std::optional<unsigned long> Digits(std::string_view text) {
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string ListName(FavoriteList list) { return std::to_string(list.group) + "/" + std::to_string(list.list); }

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Why the list could not carry `name` back as it is, or empty.
std::string NameFault(std::string_view name) {
    if (name.find_first_not_of(' ') == std::string_view::npos) return "a name cannot be empty";
    // front and back need a non-empty name, which the check above guarantees.
    if (name.front() == ' ' || name.back() == ' ') return "the list drops blanks at the ends of a name";
    if (name.find_first_of("\t\r\n\x1A") != std::string_view::npos)
        return "a name cannot hold a TAB, CR, LF or Ctrl-Z";
    for (const tnf::Marker& marker : tnf::kMarkers)
        if (name.find(marker.text) != std::string_view::npos)
            return "a name holding " + std::string(marker.text) + " would read as a section marker";
    return {};
}

}  // namespace

// Counts read from the model are clamped to the array sizes before they serve as loop bounds. A
// favourite value below the service count becomes an origin; with 10 services, 9 names the last
// one and 10 names none, so it is kept as a plain value that later edits do not renumber.
ServiceEdit::ServiceEdit(const ChannelModel& model) : base_(std::make_unique<ChannelModel>(model)) {
    const std::size_t count = std::min<std::size_t>(model.services.wTVNum + model.services.wRadioNum, kMaxServices);
    for (std::size_t i = 0; i < count; ++i) services_.push_back({model.services.SVCInfo[i], i});
    for (std::size_t g = 0; g < kFavoriteGroups; ++g)
        for (std::size_t l = 0; l < kFavoriteLists; ++l) {
            const std::size_t n = std::min<std::size_t>(model.favorites.wFavNum[g][l], kMaxFavorites);
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t value = model.favorites.FavIndex[g][l][k];
                favorites_[g][l].push_back({value < count, value});
            }
        }
}

// Element n is the table position of the service numbered n + 1. With radio at position 0 and TV
// at 1 and 2 the result is {1, 2, 0}, so number 1 is table position 1. It is rebuilt on each call
// because edits change it.
std::vector<std::size_t> ServiceEdit::Order() const {
    std::vector<std::size_t> order;
    for (const bool tv : {true, false})
        for (std::size_t i = 0; i < services_.size(); ++i)
            if (IsTV(services_[i].info) == tv) order.push_back(i);
    return order;
}

std::size_t ServiceEdit::Find(std::string_view address) const {
    address = Trimmed(address);
    if (address.starts_with("id:")) {
        const auto id = Digits(address.substr(3));
        if (!id || *id > 0xFFFF) throw EditFailure("'" + std::string(address) + "': a service id is 0 to 65535");
        // found holds places in the receiver order, not table positions, so that the message can
        // list the numbers the user would have to type.
        std::vector<std::size_t> found;
        const std::vector<std::size_t> order = Order();
        for (std::size_t n = 0; n < order.size(); ++n)
            if (services_[order[n]].info.wServiceId == *id) found.push_back(n);
        if (found.empty()) throw EditFailure("no service has id " + std::to_string(*id));
        if (found.size() > 1) {
            std::string numbers;
            for (const std::size_t n : found) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n + 1);
            throw EditFailure(std::string(address) + " names " + std::to_string(found.size()) +
                              " services (numbers " + numbers + "): address them by number");
        }
        return order[found.front()];
    }
    const auto number = Digits(address);
    if (!number)
        throw EditFailure("'" + std::string(address) + "' names no service: give its number or id:SERVICEID");
    // Rejecting 0 here keeps the subtraction below from wrapping around.
    if (*number < 1 || *number > services_.size())
        throw EditFailure("there is no service " + std::string(address) + ": the list has " +
                          Count(services_.size(), "service", "services"));
    return Order()[*number - 1];
}

// Resolves all addresses against the same state, so in "2,3" the 3 is not shifted by what happens
// to 2. Repeats are dropped, even when written differently, as a number and as an id;
// DeletePositions relies on this. An empty item, as in "2,,3", fails in Find.
std::vector<std::size_t> ServiceEdit::FindAll(std::string_view addresses) const {
    std::vector<std::size_t> positions;
    while (true) {
        const std::size_t comma = addresses.find(',');
        const std::size_t position = Find(addresses.substr(0, comma));
        if (std::find(positions.begin(), positions.end(), position) == positions.end()) positions.push_back(position);
        if (comma == std::string_view::npos) return positions;
        addresses.remove_prefix(comma + 1);
    }
}

// Uses the current number and name, so callers that report the old state must call it before they
// change services_.
std::string ServiceEdit::Describe(std::size_t position) const {
    const std::vector<std::size_t> order = Order();
    const auto number = std::find(order.begin(), order.end(), position) - order.begin() + 1;
    return std::to_string(number) + " " + Quoted(services_[position].info.szServiceName.view());
}

ServiceEdit::Favorites& ServiceEdit::List(FavoriteList list) {
    if (list.group < 0 || list.group >= kFavoriteGroups || list.list < 0 || list.list >= kFavoriteLists)
        throw EditFailure("there is no favourite list " + ListName(list) + ": groups are 0-1, lists 0-3");
    return favorites_[static_cast<std::size_t>(list.group)][static_cast<std::size_t>(list.list)];
}

std::string ServiceEdit::Rename(std::string_view service, std::string_view name, std::size_t room, bool cut) {
    const std::size_t position = Find(service);
    // A room of 0 means no limit from the receiver; the capacity of ShortString still applies.
    room = std::min(room ? room : ShortString::kCapacity, ShortString::kCapacity);
    std::string_view newName = name;
    if (newName.size() > room) {
        if (!cut)
            throw EditFailure(Quoted(name) + " has " + std::to_string(name.size()) +
                              " characters, but the receiver's name field holds " + std::to_string(room) +
                              ": shorten it, or --cut cuts it");
        // A cut can end on a blank, which NameFault would refuse, so trailing blanks go too:
        // "Halden One" cut to 7 is "Halden " and becomes "Halden".
        newName = newName.substr(0, room);
        while (!newName.empty() && newName.back() == ' ') newName.remove_suffix(1);
    }
    if (const std::string fault = NameFault(newName); !fault.empty())
        throw EditFailure("cannot rename to " + Quoted(name) + ": " + fault);
    const std::string before = Describe(position);
    services_[position].info.szServiceName.assign(newName);
    return "renamed " + before + " to " + Quoted(newName);
}

// Expects distinct, valid positions. Names and origins are collected before the first erase, while
// the positions still point at the right services. An empty vector is allowed and reports 0
// services.
std::string ServiceEdit::DeletePositions(std::vector<std::size_t> positions) {
    std::string names;
    for (const std::size_t p : positions) names += (names.empty() ? "" : ", ") + Describe(p);
    std::vector<std::size_t> origins;
    for (const std::size_t p : positions) origins.push_back(services_[p].origin);
    // Erasing from the highest position down leaves the lower ones valid: for {1, 3}, taking out 1
    // first would move the service at 3 to 2.
    std::sort(positions.rbegin(), positions.rend());
    for (const std::size_t p : positions) services_.erase(services_.begin() + static_cast<std::ptrdiff_t>(p));
    std::size_t entries = 0;
    for (auto& group : favorites_)
        for (Favorites& list : group)
            entries += std::erase_if(list, [&](const Entry& e) {
                // The service flag matters: a kept value that names no service must not be
                // compared with an origin.
                return e.service && std::find(origins.begin(), origins.end(), e.value) != origins.end();
            });
    std::string report = "deleted " + Count(positions.size(), "service", "services");
    if (!names.empty()) report += " (" + names + ")";
    if (entries > 0) report += " and " + Count(entries, "favourite entry", "favourite entries");
    return report;
}

std::string ServiceEdit::Delete(std::string_view services) { return DeletePositions(FindAll(services)); }

std::string ServiceEdit::DeleteMatch(std::string_view text) {
    // An empty text is refused up front, as it would be contained in every name.
    if (text.empty()) throw EditFailure("--delete-match needs a text to look for");
    std::vector<std::size_t> positions;
    for (const std::size_t p : Order())
        if (NameContains(services_[p].info.szServiceName.view(), text)) positions.push_back(p);
    return DeletePositions(std::move(positions)) + " whose names contain " + Quoted(text);
}

// kindOrder lists the positions of one kind in their wanted order. Sorting a copy gives the slots
// to fill, so the other kind is not touched. With TV at 0, 2 and 3, kindOrder {3, 0, 2} puts the
// old 3 into slot 0, the old 0 into 2 and the old 2 into 3. Reading from a copy is needed because
// slots are overwritten before they are read.
void ServiceEdit::Arrange(const std::vector<std::size_t>& kindOrder) {
    std::vector<std::size_t> slots = kindOrder;
    std::sort(slots.begin(), slots.end());
    const std::vector<Service> before = services_;
    for (std::size_t i = 0; i < slots.size(); ++i) services_[slots[i]] = before[kindOrder[i]];
}

std::string ServiceEdit::Move(std::string_view service, int position) {
    const std::size_t moving = Find(service);
    const std::string what = Describe(moving);
    const bool tv = IsTV(services_[moving].info);
    const std::vector<std::size_t> order = Order();
    const auto tvCount = static_cast<int>(std::count_if(
        services_.begin(), services_.end(), [](const Service& s) { return IsTV(s.info); }));
    // Radio numbers continue after the TV ones: with 3 TV and 2 radio services, TV may use 1-3 and
    // radio 4-5.
    const int first = tv ? 1 : tvCount + 1;
    const int last = tv ? tvCount : static_cast<int>(services_.size());
    if (position < first || position > last)
        throw EditFailure("cannot move " + what + " to " + std::to_string(position) + ": the " +
                          (tv ? "TV" : "radio") + " services are numbers " + std::to_string(first) + "-" +
                          std::to_string(last));
    // The range holds exactly one kind because Order groups them. The service is taken out before
    // it is inserted, so the index is its final place: moving 1 to 3 in {a, b, c} leaves {b, c},
    // and inserting at 2 gives {b, c, a}.
    std::vector<std::size_t> kindOrder(order.begin() + (first - 1), order.begin() + last);
    kindOrder.erase(std::find(kindOrder.begin(), kindOrder.end(), moving));
    kindOrder.insert(kindOrder.begin() + (position - first), moving);
    Arrange(kindOrder);
    return "moved " + what + " to " + std::to_string(position);
}

std::string ServiceEdit::Sort(ServiceSortKey key) {
    // The index comes from the service record and may lie past the used streams; such a service
    // counts as having none. Edits do not touch the streams or providers, so base_ stays the right
    // place to look.
    const auto tsOf = [this](const DTServiceInfo& s) -> const DTTSInfo* {
        return s.pTSIndex < std::min<std::size_t>(base_->transportStreams.wTSNum, kMaxTransportStreams)
                   ? &base_->transportStreams.TSInfo[s.pTSIndex]
                   : nullptr;
    };
    const auto providerOf = [this](const DTServiceInfo& s) -> std::optional<std::string_view> {
        if (s.pProviderIndex >= std::min<std::size_t>(base_->providers.wProviderNum, kMaxProviders)) return {};
        return base_->providers.ProviderInfo[s.pProviderIndex].szProviderName.view();
    };
    const auto less = [&](std::size_t a, std::size_t b) {
        const DTServiceInfo& x = services_[a].info;
        const DTServiceInfo& y = services_[b].info;
        switch (key) {
            case ServiceSortKey::Name: return NameLess(x.szServiceName.view(), y.szServiceName.view());
            case ServiceSortKey::Id: return x.wServiceId < y.wServiceId;
            case ServiceSortKey::Frequency: {
                const DTTSInfo* s = tsOf(x);
                const DTTSInfo* t = tsOf(y);
                constexpr auto kNone = std::numeric_limits<std::uint64_t>::max();  // missing streams go last
                return (s ? s->SATTSInfo.dwFrequency : kNone) < (t ? t->SATTSInfo.dwFrequency : kNone);
            }
            case ServiceSortKey::Provider: {
                const auto p = providerOf(x), q = providerOf(y);
                // A service with a provider comes before one without, and two without compare
                // equal, which keeps the order consistent for the sort.
                if (!p || !q) return p.has_value() && !q.has_value();
                return NameLess(*p, *q);
            }
        }
        return false;
    };
    const std::vector<Service> before = services_;
    // Each kind is sorted on its own. Arranging the TV services leaves the radio slots alone, so
    // the second round still finds its services in place.
    for (const bool tv : {true, false}) {
        std::vector<std::size_t> kindOrder;
        for (std::size_t i = 0; i < services_.size(); ++i)
            if (IsTV(services_[i].info) == tv) kindOrder.push_back(i);
        std::stable_sort(kindOrder.begin(), kindOrder.end(), less);
        Arrange(kindOrder);
    }
    // Counts table slots whose occupant changed, so one service jumping from the end to the front
    // of its kind also counts those it pushes along.
    std::size_t moved = 0;
    for (std::size_t i = 0; i < services_.size(); ++i) moved += services_[i].origin != before[i].origin;
    // Indexed by the value of ServiceSortKey, so the words must follow the order of the
    // enumerators.
    static constexpr const char* kKeys[] = {"name", "frequency", "provider", "id"};
    return "sorted by " + std::string(kKeys[static_cast<int>(key)]) + ": " +
           Count(moved, "service changed its place", "services changed their places");
}

// Ranks all services in one match, then orders TV and radio separately by rank. Candidates go in
// by receiver order, so among services that fit a line equally the lowest number takes it.
std::string ServiceEdit::OrderBy(const std::vector<ReferenceLine>& reference) {
    const std::vector<std::size_t> order = Order();
    std::vector<ReferenceCandidate> candidates;
    for (const std::size_t p : order) {
        const DTServiceInfo& s = services_[p].info;
        // The name is a view into services_, so matching has to finish before Arrange overwrites
        // the records.
        ReferenceCandidate c{std::nullopt, s.szServiceName.view()};
        if (s.pTSIndex < std::min<std::size_t>(base_->transportStreams.wTSNum, kMaxTransportStreams)) {
            const DTTSInfo& ts = base_->transportStreams.TSInfo[s.pTSIndex];
            c.ids = ServiceIds{ts.wOrgNetworkId, ts.wTsId, s.wServiceId};
        }
        candidates.push_back(c);
    }
    const ReferenceMatch match = MatchReference(candidates, reference);
    std::vector<std::optional<std::size_t>> rankAt(services_.size());
    // Ranks come back in candidate order; they are stored by table position because the comparator
    // below works on positions.
    for (std::size_t n = 0; n < order.size(); ++n) rankAt[order[n]] = match.rank[n];
    for (const bool tv : {true, false}) {
        std::vector<std::size_t> kindOrder;
        for (const std::size_t p : order)
            if (IsTV(services_[p].info) == tv) kindOrder.push_back(p);
        std::stable_sort(kindOrder.begin(), kindOrder.end(), [&](std::size_t a, std::size_t b) {
            // Ranked services come first and two unranked ones compare equal, so the stable sort
            // keeps their order: ranks 2, none, 0 end up as 0, 2, none.
            if (!rankAt[a] || !rankAt[b]) return rankAt[a].has_value() && !rankAt[b].has_value();
            return *rankAt[a] < *rankAt[b];
        });
        Arrange(kindOrder);
    }
    // A line and a service are paired at most once, so this exceeds neither total and the
    // subtractions below cannot wrap.
    const std::size_t matched = match.byIds + match.byName;
    return "ordered by the reference: " + std::to_string(matched) + " of " +
           Count(services_.size(), "service", "services") + " matched (" + std::to_string(match.byIds) +
           " by ids, " + std::to_string(match.byName) + " by name); " +
           std::to_string(services_.size() - matched) + " unmatched keep their order after them; " +
           Count(reference.size() - matched, "reference line", "reference lines") + " matched no service";
}

std::string ServiceEdit::FavoriteAdd(FavoriteList list, std::string_view services) {
    Favorites& entries = List(list);
    std::size_t added = 0, present = 0;
    // Additions go to a copy, so a full list met halfway through the addresses leaves the stored
    // list unchanged.
    Favorites next = entries;
    for (const std::size_t p : FindAll(services)) {
        const Entry entry{true, services_[p].origin};
        if (std::find(next.begin(), next.end(), entry) != next.end()) {
            ++present;
            continue;
        }
        if (next.size() >= kMaxFavorites)
            throw EditFailure("favourite list " + ListName(list) + " is full: it holds " +
                              std::to_string(kMaxFavorites) + " entries");
        next.push_back(entry);
        ++added;
    }
    entries = std::move(next);
    return "favourite list " + ListName(list) + ": added " + std::to_string(added) +
           (present ? " (" + std::to_string(present) + " already in it)" : "") + ", " +
           Count(entries.size(), "entry", "entries");
}

// Like FavoriteAdd, works on a copy, so one service that is not in the list cancels the whole
// removal. std::erase takes out repeated entries of a service too, which is why the count comes
// from the sizes and may exceed the number of addresses.
std::string ServiceEdit::FavoriteRemove(FavoriteList list, std::string_view services) {
    Favorites& entries = List(list);
    Favorites next = entries;
    for (const std::size_t p : FindAll(services))
        if (std::erase(next, Entry{true, services_[p].origin}) == 0)
            throw EditFailure(Describe(p) + " is not in favourite list " + ListName(list));
    const std::size_t removed = entries.size() - next.size();
    entries = std::move(next);
    return "favourite list " + ListName(list) + ": removed " + std::to_string(removed) + ", " +
           Count(entries.size(), "entry", "entries");
}

// Drops the entries that name no service as well.
std::string ServiceEdit::FavoriteClear(FavoriteList list) {
    Favorites& entries = List(list);
    const std::size_t removed = entries.size();
    entries.clear();
    return "favourite list " + ListName(list) + ": cleared " + Count(removed, "entry", "entries");
}

// Builds the new list from scratch and swaps it in once all lines have resolved, so a failing line
// leaves the old list. Former entries are not carried over, not even those that name no service. A
// service listed twice is kept at its first place.
std::string ServiceEdit::FavoriteSet(FavoriteList list, const std::vector<std::string>& lines) {
    Favorites& entries = List(list);
    Favorites next;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Blank and '#' lines are counted too, so the number matches the text the user sees.
        const int line = static_cast<int>(i) + 1;
        const std::string_view text = Trimmed(lines[i]);
        if (text.empty() || text.front() == '#') continue;
        std::size_t position = 0;
        try {
            // Digits are read as a number first, so a service named "24" cannot be given by that
            // name here.
            if (Digits(text) || text.starts_with("id:")) {
                position = Find(text);
            } else {
                std::vector<std::size_t> found;
                // Case is ignored only if no name fits exactly: with "One" and "ONE" in the list,
                // "One" is unambiguous, while "one" fits both and fails.
                for (const bool exact : {true, false}) {
                    for (const std::size_t p : Order()) {
                        const std::string_view name = services_[p].info.szServiceName.view();
                        if (exact ? name == text : NameEquals(name, text)) found.push_back(p);
                    }
                    if (!found.empty()) break;
                }
                if (found.empty()) throw EditFailure("no service is named " + Quoted(text));
                if (found.size() > 1)
                    throw EditFailure(std::to_string(found.size()) + " services are named " + Quoted(text) +
                                      ": give the number or id:SERVICEID");
                position = found.front();
            }
        } catch (const EditFailure& e) {
            // Adds the line number to failures from Find as well as to those thrown above.
            throw ListLineError(e.what(), line);
        }
        const Entry entry{true, services_[position].origin};
        if (std::find(next.begin(), next.end(), entry) != next.end()) continue;
        if (next.size() >= kMaxFavorites)
            throw ListLineError("a favourite list holds " + std::to_string(kMaxFavorites) + " entries", line);
        next.push_back(entry);
    }
    entries = std::move(next);
    return "favourite list " + ListName(list) + ": set to " + Count(entries.size(), "entry", "entries");
}

// Builds a fresh model from base_ and leaves the edit as it is, so more operations may follow.
std::unique_ptr<ChannelModel> ServiceEdit::Result() const {
    auto model = std::make_unique<ChannelModel>(*base_);
    DTServiceTable& table = model->services;
    // Must be read before the counts are reset. It equals the count the constructor used, so each
    // origin is a valid index into indexOf.
    const std::size_t before = std::min<std::size_t>(table.wTVNum + table.wRadioNum, kMaxServices);
    std::vector<std::size_t> indexOf(before);
    table.wTVNum = table.wRadioNum = 0;
    for (std::size_t i = 0; i < services_.size(); ++i) {
        table.SVCInfo[i] = services_[i].info;
        // Maps origin to final index. If the service with origin 1 of three is deleted, origin 2
        // lands at index 1, and a favourite holding 2 is written as 1. Deleted origins keep a 0
        // that is not read, because DeletePositions removed their entries.
        indexOf[services_[i].origin] = i;
        ++(IsTV(services_[i].info) ? table.wTVNum : table.wRadioNum);
    }
    // Clears the slots freed by deletions, so old records do not linger past the new counts.
    for (std::size_t i = services_.size(); i < before; ++i) table.SVCInfo[i] = DTServiceInfo{};
    for (std::size_t g = 0; g < kFavoriteGroups; ++g)
        for (std::size_t l = 0; l < kFavoriteLists; ++l) {
            const Favorites& entries = favorites_[g][l];
            auto& slots = model->favorites.FavIndex[g][l];
            slots.fill(0);
            // The entries fit the slots: the constructor clamps each list to kMaxFavorites, and
            // FavoriteAdd and FavoriteSet refuse to go beyond it.
            for (std::size_t k = 0; k < entries.size(); ++k)
                slots[k] = static_cast<std::uint16_t>(entries[k].service ? indexOf[entries[k].value] : entries[k].value);
            model->favorites.wFavNum[g][l] = static_cast<std::uint16_t>(entries.size());
        }
    return model;
}

}  // namespace cv3
