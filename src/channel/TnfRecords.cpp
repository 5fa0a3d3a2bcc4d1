/*
 * Lists a ChannelModel as keyed records whose references are spelled out as names and ids instead
 * of table positions. ChannelRecords first builds the key tables, in the order of their
 * dependence: network and provider names, then streams, then services, whose keys contain stream
 * keys. Only then does it write out the records, looking each index up through KeyTable::Of. Key i
 * in a KeyTable belongs to entry i of the model's table, and this match is what makes the lookups
 * right.
 */
#include "channel/TnfRecords.h"

#include <algorithm>
#include <concepts>
#include <map>

namespace cv3 {

namespace {

using tnf::Section;

// Elements without an initialiser are empty, so a list that is one name short shows at its last
// element.
static_assert(!tnf::kMenuFieldNames.back().empty(), "one name for each menu field");

// Keys made unique by their place among equal ones: "KEY", "KEY #2", "KEY #3".
class UniqueKeys {
public:
    // Counts by the key as passed in, so the order of calls decides who gets which number. A
    // name's number falls outside its quotes: the second "News" becomes "News" #2, which differs
    // from a service provider called "News #2".
    std::string Add(std::string key) {
        const int n = ++seen_[key];
        return n == 1 ? key : key + " #" + std::to_string(n);
    }

private:
    std::map<std::string, int> seen_;
};

std::string Missing(std::uint32_t index) { return "index " + std::to_string(index) + " (missing)"; }

// The keys of a table's entries, or Missing for an index past them.
struct KeyTable {
    std::vector<std::string> keys;
    // An index past the table keeps its number in the text, so two different bad indexes still
    // compare as different.
    std::string Of(std::uint32_t index) const { return index < keys.size() ? keys[index] : Missing(index); }
};

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Builds the fields of one record in line order.
class Fields {
public:
    // The name is kept as a view and not copied, so it has to outlive the records; literals and
    // the menu name table do.
    Fields& Number(std::string_view name, std::integral auto value) {
        fields_.push_back({name, std::to_string(+value), false});
        return *this;
    }
    Fields& Flag(std::string_view name, bool value) {
        fields_.push_back({name, std::string(value ? tnf::kTrue : tnf::kFalse), false});
        return *this;
    }
    Fields& Word(std::string_view name, std::string_view value) {
        fields_.push_back({name, std::string(value), false});
        return *this;
    }
    Fields& Text(std::string_view name, std::string_view value) {
        fields_.push_back({name, std::string(value), true});
        return *this;
    }
    // Moves the list out and ends the chain; the builder is not meant to be used afterwards.
    std::vector<TnfField> Take() { return std::move(fields_); }

private:
    std::vector<TnfField> fields_;
};

template <typename Info, std::size_t N, typename NameOf>
KeyTable NameKeys(std::uint16_t count, const std::array<Info, N>& entries, NameOf nameOf) {
    KeyTable table;
    UniqueKeys unique;
    // The count comes from the model and may exceed the array, so it is capped before it is used
    // as a bound.
    for (std::size_t i = 0; i < std::min<std::size_t>(count, N); ++i)
        table.keys.push_back(unique.Add(Quoted(nameOf(entries[i]).view())));
    return table;
}

void AddNames(std::vector<TnfRecord>& out, Section section, const char* what, const KeyTable& names) {
    // The parentheses make the first sum a std::string; what + " " would try to add two pointers
    // and not compile.
    for (const std::string& name : names.keys) out.push_back({section, what + (" " + name), {}});
}

void AddAntennas(std::vector<TnfRecord>& out, const TAntennaList& antennas) {
    // The slot number goes into the key, so skipping unused slots does not rename the others.
    for (std::size_t slot = 0; slot < antennas.size(); ++slot) {
        const TAntennaItem& a = antennas[slot];
        // A slot the file does not list stays all zero; the reader takes a frequency of 0 as unused.
        if (a.dwLNBFreq == kUnusedLNBFreq || a.dwLNBFreq == 0) continue;
        out.push_back({Section::Antenna, "antenna slot " + std::to_string(slot),
                       Fields()
                           .Number("dwLNBFreq", a.dwLNBFreq)
                           .Number("wPosition", a.wPosition)
                           .Number("wMovement", a.wMovement)
                           .Number("ucSatelliteId", a.ucSatelliteId)
                           .Number("ucOtherSetting", a.ucOtherSetting)
                           .Number("ucMotorControl", a.ucMotorControl)
                           .Number("ucDiseqcCmd", a.ucDiseqcCmd)
                           .Text("szLNBName", a.name())
                           .Take()});
    }
}

void AddMenu(std::vector<TnfRecord>& out, const TMenuConfigItem& menu) {
    Fields fields;
    std::size_t i = 0;
    // Names and values are paired only by position: kMenuFieldNames has to follow the order in
    // which ForEachMenuField visits the fields, or values appear under the wrong name.
    tnf::ForEachMenuField(menu, [&](const auto& value) { fields.Number(tnf::kMenuFieldNames[i++], value); });
    out.push_back({Section::Menu, "menu", fields.Take()});
}

}  // namespace

std::vector<TnfRecord> ChannelRecords(const ChannelModel& model) {
    const KeyTable networks = NameKeys(model.networks.wNetworkNum, model.networks.NetworkInfo,
                                       [](const DTNetworkInfo& n) -> const ShortString& { return n.szNetworkName; });
    const KeyTable providers = NameKeys(model.providers.wProviderNum, model.providers.ProviderInfo,
                                        [](const DTProviderInfo& p) -> const ShortString& { return p.szProviderName; });

    const DTTSTable& tsTable = model.transportStreams;
    // Has to be complete before the services are keyed, because each service key looks up its
    // stream here.
    KeyTable streams;
    {
        UniqueKeys unique;
        for (std::size_t i = 0; i < std::min<std::size_t>(tsTable.wTSNum, kMaxTransportStreams); ++i) {
            const DTTSInfo& ts = tsTable.TSInfo[i];
            streams.keys.push_back(unique.Add(std::to_string(ts.wOrgNetworkId) + "/" + std::to_string(ts.wTsId)));
        }
    }

    const DTServiceTable& serviceTable = model.services;
    // Both kinds of service lie in one table, so the sum of the two counts is its length, capped
    // at the array size.
    const std::size_t serviceCount = std::min<std::size_t>(serviceTable.wTVNum + serviceTable.wRadioNum, kMaxServices);
    KeyTable services;
    {
        UniqueKeys unique;
        for (std::size_t i = 0; i < serviceCount; ++i) {
            const DTServiceInfo& s = serviceTable.SVCInfo[i];
            // With 5 streams, service 28 whose pTSIndex is 7 gets "service 28 on TS index 7
            // (missing)".
            services.keys.push_back(
                unique.Add("service " + std::to_string(s.wServiceId) + " on TS " + streams.Of(s.pTSIndex)));
        }
    }

    std::vector<TnfRecord> out;
    AddAntennas(out, model.antennas);
    for (std::size_t i = 0; i < streams.keys.size(); ++i) {
        const DTTSInfo& ts = tsTable.TSInfo[i];
        // The network id and stream id are left out of the fields because they form the key: a
        // stream whose id changes is a different record, not a changed one. The network goes in as
        // a Word, since its key already has quotes.
        out.push_back({Section::TS, "TS " + streams.keys[i],
                       Fields()
                           .Number("wAntennaIndex", ts.wAntennaIndex)
                           .Word("network", networks.Of(ts.pNetworkIndex))
                           .Number("dwFrequency", ts.SATTSInfo.dwFrequency)
                           .Number("dwSymbolRate", ts.SATTSInfo.dwSymbolRate)
                           .Number("ucPolarization", ts.SATTSInfo.ucPolarization)
                           .Number("ucFEC", ts.SATTSInfo.ucFEC)
                           .Take()});
    }
    AddNames(out, Section::Network, "network", networks);
    AddNames(out, Section::Provider, "provider", providers);
    for (std::size_t g = 0; g < kFavoriteGroups; ++g)
        for (std::size_t l = 0; l < kFavoriteLists; ++l) {
            UniqueKeys unique;
            const std::string list = "favourite " + std::to_string(g) + "/" + std::to_string(l) + " ";
            // Capped like the other counts, since FavIndex holds kMaxFavorites entries for each
            // list.
            const std::size_t count = std::min<std::size_t>(model.favorites.wFavNum[g][l], kMaxFavorites);
            // The key names the service and not its index, so an entry stays the same when the
            // service table is reordered. Its position in the list is not recorded, so swapping
            // two different entries changes only the order of the records.
            for (std::size_t k = 0; k < count; ++k)
                out.push_back(
                    {Section::Favorite, unique.Add(list + services.Of(model.favorites.FavIndex[g][l][k])), {}});
        }
    for (std::size_t i = 0; i < serviceCount; ++i) {
        const DTServiceInfo& s = serviceTable.SVCInfo[i];
        // The service id and the stream are in the key and so not repeated as fields; moving a
        // service to another stream gives a new key. The provider is a field, so a change of
        // provider shows as a changed value.
        out.push_back({Section::Service, services.keys[i],
                       Fields()
                           .Word("type", s.ServiceType == 0 ? tnf::kTVType : tnf::kRadioType)
                           .Number("wPmtPID", s.wPmtPID)
                           .Number("wVideoPID", s.wVideoPID)
                           .Number("wAudioPID", s.wAudioPID)
                           .Number("wPCRPID", s.wPCRPID)
                           .Number("ServiceKind", s.ServiceKind)
                           .Flag("bParentLock", s.bParentLock)
                           .Flag("bSkipService", s.bSkipService)
                           .Flag("bScrambled", s.bScrambled)
                           .Word("provider", providers.Of(s.pProviderIndex))
                           .Text("szServiceName", s.szServiceName.view())
                           .Number("wServiceFlag", s.wServiceFlag)
                           .Take()});
    }
    // The menu comes last and is present even when all its values are zero.
    AddMenu(out, model.menu);
    return out;
}

}  // namespace cv3
