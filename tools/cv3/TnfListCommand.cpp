// cv3 tnf list: the services of a channel list as a table in the receiver's order (the numbers that
// cv3 tnf edit takes), with filters, or the transport streams or providers; --json for scripts.
#include "ChannelListInput.h"
#include "Command.h"
#include "JsonText.h"

#include "channel/ServiceListing.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cv3::cli::tnf_list_command {
namespace {

// CLI11 fills these fields through references bound in Setup, and Run reads them once parsing is
// done. An empty string means that its filter was not given. The type, provider, name and
// favourite filters are applied in Selected, so they shape the services table and not the tables
// of transport streams or providers.
struct ListOptions {
    std::string file;
    bool tv = false;
    bool radio = false;
    std::string provider;
    std::string match;
    std::string favorite;
    bool json = false;
    bool transportStreams = false;
    bool providers = false;
};

// Joins the row's favourite lists as group/list pairs. A service in lists 1/2 and 0/3 gives "1/2
// 0/3" for the table and ["1/2", "0/3"] for JSON. Without favourites the results are an empty
// string and [], so the JSON field is an array in either case.
std::string Favorites(const ServiceRow& row, bool json) {
    std::string out;
    for (const FavoriteList& f : row.favorites) {
        const std::string name = std::to_string(f.group) + "/" + std::to_string(f.list);
        out += (out.empty() ? "" : json ? ", " : " ") + (json ? "\"" + name + "\"" : name);
    }
    return json ? "[" + out + "]" : out;
}

// Takes the full numbered listing and removes the rows that fail a filter. The rows keep the
// numbers they got from ListServices, so a filtered table may show 3, 7 and 12; renumbering here
// would break their use with tnf edit.
std::vector<ServiceRow> Selected(const ChannelModel& model, const ListOptions& o) {
    // An empty optional arises both when no list was asked for and when the text does not parse.
    // The check below tells the two apart by the option's text, so a mistyped list is an error and
    // not an unfiltered table.
    const std::optional<FavoriteList> favorite =
        o.favorite.empty() ? std::nullopt : ParseFavoriteList(o.favorite);
    if (!o.favorite.empty() && !favorite)
        throw CLI::ValidationError("--fav", "'" + o.favorite + "' is no favourite list: G/L, groups 0-1, lists 0-3");
    std::vector<ServiceRow> rows = ListServices(model);
    // A row goes as soon as one filter rejects it, so the filters combine: --tv with --match keeps
    // only TV services whose names contain the text.
    std::erase_if(rows, [&](const ServiceRow& r) {
        // Type 0 is TV and every other value counts as radio, here and in both output forms.
        const bool tv = r.service->ServiceType == 0;
        if ((o.tv && !tv) || (o.radio && tv)) return true;
        // A row may have no provider. The pointer is tested before the name is read, and such a
        // row never passes a provider filter.
        if (!o.provider.empty() && !(r.provider && NameEquals(r.provider->szProviderName.view(), o.provider)))
            return true;
        if (!o.match.empty() && !NameContains(r.service->szServiceName.view(), o.match)) return true;
        // Without --fav the optional is empty, the expression is false and the row stays.
        return favorite && std::find(r.favorites.begin(), r.favorites.end(), *favorite) == r.favorites.end();
    });
    return rows;
}

void PrintServices(const std::string& file, const std::vector<ServiceRow>& rows, bool json) {
    if (json) {
        std::string out = "{\"file\": " + JsonString(file) + ", \"services\": [";
        for (const ServiceRow& r : rows) {
            const DTServiceInfo& s = *r.service;
            // The first row is known by its number, since filtering may have removed number 1;
            // with rows 3 and 7 the comma comes before 7. Calling front() is valid because the
            // loop body runs only when there are rows. A missing transport stream or provider
            // becomes null, while "ts" still shows the stored index.
            out += std::string(r.number == rows.front().number ? "" : ", ") + "{\"number\": " +
                   std::to_string(r.number) + ", \"type\": \"" + (s.ServiceType == 0 ? "tv" : "radio") +
                   "\", \"name\": " + JsonString(s.szServiceName.view()) +
                   ", \"service_id\": " + std::to_string(s.wServiceId) + ", \"ts\": " + std::to_string(s.pTSIndex) +
                   ", \"frequency\": " + (r.ts ? std::to_string(r.ts->SATTSInfo.dwFrequency) : "null") +
                   ", \"polarisation\": " + (r.ts ? std::to_string(r.ts->SATTSInfo.ucPolarization) : "null") +
                   ", \"provider\": " + (r.provider ? JsonString(r.provider->szProviderName.view()) : "null") +
                   ", \"favourites\": " + Favorites(r, true) + "}";
        }
        std::fputs((out + "]}\n").c_str(), stdout);
        return;
    }
    // Starts at the width of the heading "name" and grows to the longest name, so the columns
    // after it line up.
    int nameWidth = 4;
    for (const ServiceRow& r : rows) nameWidth = std::max<int>(nameWidth, static_cast<int>(r.service->szServiceName.len));
    std::printf("%5s  %-5s  %-*s  %5s  %4s  %9s  %3s  %s\n", "#", "type", nameWidth, "name", "sid", "ts", "frequency",
                "pol", "provider / favourites");
    for (const ServiceRow& r : rows) {
        const DTServiceInfo& s = *r.service;
        const std::string name = s.szServiceName.str();
        // Frequency and polarisation are turned into text first, so that a dash can fill the
        // column when the row has no transport stream.
        const std::string frequency = r.ts ? std::to_string(r.ts->SATTSInfo.dwFrequency) : "-";
        const std::string polarisation = r.ts ? std::to_string(r.ts->SATTSInfo.ucPolarization) : "-";
        const std::string provider = r.provider ? r.provider->szProviderName.str() : "-";
        const std::string favorites = Favorites(r, false);
        std::printf("%5d  %-5s  %-*s  %5u  %4u  %9s  %3s  %s%s%s\n", r.number, s.ServiceType == 0 ? "TV" : "radio",
                    nameWidth, name.c_str(), s.wServiceId, s.pTSIndex, frequency.c_str(), polarisation.c_str(),
                    provider.c_str(), favorites.empty() ? "" : " / ", favorites.c_str());
    }
}

// The number of services that point at each entry of a table of `count` entries.
template <typename IndexOf>
std::vector<int> ServiceCounts(const ChannelModel& model, std::size_t count, IndexOf indexOf) {
    // Starts with a zero for each entry, so unused entries are reported with 0 services. An index
    // at or beyond `count` is skipped, which keeps the increment inside the vector.
    std::vector<int> counts(count);
    for (const ServiceRow& r : ListServices(model))
        if (const std::size_t i = indexOf(*r.service); i < count) ++counts[i];
    return counts;
}

void PrintTransportStreams(const std::string& file, const ChannelModel& model, bool json) {
    // The count comes from the list itself, so it is capped at the table's maximum before it
    // bounds the loop and the service counts.
    const std::size_t count = std::min<std::size_t>(model.transportStreams.wTSNum, kMaxTransportStreams);
    const auto services = ServiceCounts(model, count, [](const DTServiceInfo& s) { return s.pTSIndex; });
    const std::size_t networks = std::min<std::size_t>(model.networks.wNetworkNum, kMaxNetworks);
    // JSON is collected here and written in one go at the end; the plain table is printed row by
    // row and leaves this string empty.
    std::string out = json ? "{\"file\": " + JsonString(file) + ", \"transport_streams\": [" : "";
    if (!json) std::printf("%4s  %7s  %9s  %11s  %3s  %3s  %5s  %5s  %8s  %s\n", "ts", "antenna", "frequency",
                           "symbol rate", "pol", "fec", "onid", "tsid", "services", "network");
    for (std::size_t i = 0; i < count; ++i) {
        const DTTSInfo& t = model.transportStreams.TSInfo[i];
        // A network index outside the table leaves the name empty. The output tests the index
        // again, so JSON shows null for no network but "" for a network without a name.
        const std::string network =
            t.pNetworkIndex < networks ? model.networks.NetworkInfo[t.pNetworkIndex].szNetworkName.str() : "";
        if (json) {
            out += std::string(i ? ", " : "") + "{\"ts\": " + std::to_string(i) +
                   ", \"antenna\": " + std::to_string(t.wAntennaIndex) +
                   ", \"frequency\": " + std::to_string(t.SATTSInfo.dwFrequency) +
                   ", \"symbol_rate\": " + std::to_string(t.SATTSInfo.dwSymbolRate) +
                   ", \"polarisation\": " + std::to_string(t.SATTSInfo.ucPolarization) +
                   ", \"fec\": " + std::to_string(t.SATTSInfo.ucFEC) + ", \"onid\": " + std::to_string(t.wOrgNetworkId) +
                   ", \"tsid\": " + std::to_string(t.wTsId) + ", \"services\": " + std::to_string(services[i]) +
                   ", \"network\": " + (t.pNetworkIndex < networks ? JsonString(network) : "null") + "}";
            continue;
        }
        std::printf("%4zu  %7u  %9u  %11u  %3u  %3u  %5u  %5u  %8d  %s\n", i, t.wAntennaIndex, t.SATTSInfo.dwFrequency,
                    t.SATTSInfo.dwSymbolRate, t.SATTSInfo.ucPolarization, t.SATTSInfo.ucFEC, t.wOrgNetworkId, t.wTsId,
                    services[i], t.pNetworkIndex < networks ? network.c_str() : "-");
    }
    if (json) std::fputs((out + "]}\n").c_str(), stdout);
}

void PrintProviders(const std::string& file, const ChannelModel& model, bool json) {
    // Capped like the transport streams; the index printed for a provider is its position in the
    // table, counted from 0.
    const std::size_t count = std::min<std::size_t>(model.providers.wProviderNum, kMaxProviders);
    const auto services = ServiceCounts(model, count, [](const DTServiceInfo& s) { return s.pProviderIndex; });
    std::string out = json ? "{\"file\": " + JsonString(file) + ", \"providers\": [" : "";
    if (!json) std::printf("%8s  %8s  %s\n", "provider", "services", "name");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = model.providers.ProviderInfo[i].szProviderName.str();
        if (json)
            out += std::string(i ? ", " : "") + "{\"provider\": " + std::to_string(i) +
                   ", \"name\": " + JsonString(name) + ", \"services\": " + std::to_string(services[i]) + "}";
        else
            std::printf("%8zu  %8d  %s\n", i, services[i], name.c_str());
    }
    if (json) std::fputs((out + "]}\n").c_str(), stdout);
}

// The model is read in full before anything is printed. The filters are evaluated only for the
// services table, as the last of the three choices.
void Run(const ListOptions& o) {
    const ChannelListText list = LoadChannelList(o.file);
    const auto model = ReadChannelList(list);
    if (o.transportStreams)
        PrintTransportStreams(list.name, *model, o.json);
    else if (o.providers)
        PrintProviders(list.name, *model, o.json);
    else
        PrintServices(list.name, Selected(*model, o), o.json);
}

void Setup(CLI::App& tool) {
    // The "tnf" command has to exist by now: CLI11 throws if get_subcommand does not find the
    // name.
    CLI::App* tnf = tool.get_subcommand("tnf");
    auto* command = tnf->add_subcommand("list", "list the services of a channel list, numbered as tnf edit takes them");
    // Parsing happens after Setup has returned, and the options below hold references into this
    // object. The callback's copy of the shared pointer keeps it alive until then.
    auto options = std::make_shared<ListOptions>();
    command->add_option("FILE", options->file, "the TNF file (- for stdin)")->required();
    auto* tv = command->add_flag("--tv", options->tv, "TV services only");
    command->add_flag("--radio", options->radio, "radio services only")->excludes(tv);
    command->add_option("--provider", options->provider, "services of the provider NAME only (letters without case)");
    command->add_option("--match", options->match, "services whose names contain TEXT only (letters without case)");
    command->add_option("--fav", options->favorite, "services in favourite list G/L only (group 0-1, list 0-3)");
    auto* ts = command->add_flag("--ts", options->transportStreams, "list the transport streams instead");
    command->add_flag("--providers", options->providers, "list the providers instead")->excludes(ts);
    command->add_flag("--json", options->json, "print the table as one JSON object");
    command->footer("Services are numbered from 1 in the receiver's order: the TV services, then the radio "
                    "services, each in the list's order. docs/editing.md shows the columns.");
    command->callback([options] { Run(*options); });
}

const Registrar registrar(12, "tnf", Setup);

}  // namespace
}  // namespace cv3::cli::tnf_list_command
