/*
 * Builds the numbered service rows, TV before radio, and supplies the name comparisons and
 * favourite-list parsing that go with them. ListServices takes its order from ReceiverOrder,
 * resolves the transport stream and provider indexes to pointers, and then attaches the favourite
 * lists in a second step. The rows point into the model passed in, so it must outlive them.
 */
#include "channel/ServiceListing.h"

#include <algorithm>

namespace cv3 {

namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Capped at the table size, so counts that add up to more than the table holds cannot lead the
// loops past its end.
std::size_t ServiceCount(const ChannelModel& model) {
    return std::min<std::size_t>(model.services.wTVNum + model.services.wRadioNum, kMaxServices);
}

}  // namespace

std::optional<FavoriteList> ParseFavoriteList(std::string_view text) {
    // One digit on each side: "1/3" gives group 1, list 3, while "1/10" fails on its length.
    if (text.size() != 3 || text[1] != '/') return std::nullopt;
    const FavoriteList list{text[0] - '0', text[2] - '0'};
    if (list.group < 0 || list.group >= kFavoriteGroups || list.list < 0 || list.list >= kFavoriteLists)
        return std::nullopt;
    return list;
}

std::vector<std::size_t> ReceiverOrder(const ChannelModel& model) {
    const std::size_t count = ServiceCount(model);
    std::vector<std::size_t> order;
    order.reserve(count);
    // Two passes keep table order within each kind. Service types 1, 0, 0 give the positions 1, 2,
    // 0.
    for (const bool tv : {true, false})
        for (std::size_t i = 0; i < count; ++i)
            if ((model.services.SVCInfo[i].ServiceType == 0) == tv) order.push_back(i);
    return order;
}

std::vector<ServiceRow> ListServices(const ChannelModel& model) {
    std::vector<ServiceRow> rows;
    const std::size_t count = ServiceCount(model);
    // Favourites name a service by table position, but the rows stand in receiver order; this maps
    // the one to the other.
    std::vector<std::size_t> rowOf(count);
    for (const std::size_t index : ReceiverOrder(model)) {
        const DTServiceInfo& s = model.services.SVCInfo[index];
        ServiceRow row;
        row.number = static_cast<int>(rows.size()) + 1;
        row.index = index;
        row.service = &s;
        if (s.pTSIndex < std::min<std::size_t>(model.transportStreams.wTSNum, kMaxTransportStreams))
            row.ts = &model.transportStreams.TSInfo[s.pTSIndex];
        if (s.pProviderIndex < std::min<std::size_t>(model.providers.wProviderNum, kMaxProviders))
            row.provider = &model.providers.ProviderInfo[s.pProviderIndex];
        rowOf[index] = rows.size();
        rows.push_back(std::move(row));
    }
    for (int g = 0; g < kFavoriteGroups; ++g)
        for (int l = 0; l < kFavoriteLists; ++l) {
            const auto gi = static_cast<std::size_t>(g), li = static_cast<std::size_t>(l);
            const int n = std::min<int>(model.favorites.wFavNum[gi][li], kMaxFavorites);
            for (int k = 0; k < n; ++k) {
                const std::size_t entry = model.favorites.FavIndex[gi][li][static_cast<std::size_t>(k)];
                // Such an entry names no service in use, and rowOf has no slot for it.
                if (entry >= count) continue;
                auto& favorites = rows[rowOf[entry]].favorites;
                // A service entered twice in one list still shows that list once.
                if (std::find(favorites.begin(), favorites.end(), FavoriteList{g, l}) == favorites.end())
                    favorites.push_back({g, l});
            }
        }
    return rows;
}

bool NameContains(std::string_view name, std::string_view text) {
    return std::search(name.begin(), name.end(), text.begin(), text.end(),
                       [](char a, char b) { return Folded(a) == Folded(b); }) != name.end();
}

bool NameLess(std::string_view a, std::string_view b) {
    const auto folded = [](char x, char y) { return Folded(x) < Folded(y); };
    // Case decides only between names that are otherwise equal: "ABC" comes before "abc", yet
    // "abc" before "ABD".
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
    return a < b;
}

bool NameEquals(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Folded(x) == Folded(y); });
}

}  // namespace cv3
