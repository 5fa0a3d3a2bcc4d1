// cv3 tnf check | normalize: read a TNF channel list and report what it holds, or write it back in the
// canonical form of the TNF writer.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "ChannelListInput.h"
#include "Command.h"
#include "channel/TnfWriter.h"

namespace cv3::cli {
namespace {

void PrintSummary(const ChannelModel& model) {
    const auto line = [](const char* what, const std::string& value) {
        std::printf("%-20s %s\n", what, value.c_str());
    };
    const auto inUse = std::count_if(model.antennas.begin(), model.antennas.end(),
                                     [](const TAntennaItem& a) { return a.dwLNBFreq != kUnusedLNBFreq; });
    line("antennas in use", std::to_string(inUse));
    line("transport streams", std::to_string(model.transportStreams.wTSNum));
    line("networks", std::to_string(model.networks.wNetworkNum));
    line("providers", std::to_string(model.providers.wProviderNum));
    line("TV services", std::to_string(model.services.wTVNum));
    line("radio services", std::to_string(model.services.wRadioNum));
    for (int g = 0; g < kFavoriteGroups; ++g) {
        std::string counts;
        for (const std::uint16_t n : model.favorites.wFavNum[static_cast<std::size_t>(g)])
            counts += (counts.empty() ? "" : " ") + std::to_string(n);
        line(("favourites group " + std::to_string(g)).c_str(), counts);
    }
}

void Setup(CLI::App& tool) {
    auto* tnf = tool.add_subcommand("tnf", "work with TNF channel lists");
    tnf->require_subcommand(1);

    auto* check = tnf->add_subcommand("check", "read a channel list and print what it holds");
    static std::string checkFile;
    check->add_option("FILE", checkFile, "the TNF file")->required();
    check->callback([] {
        PrintSummary(*ReadChannelList(checkFile));
    });

    auto* normalize =
        tnf->add_subcommand("normalize", "read a channel list and write it back in canonical form");
    static std::string in, out;
    static bool force = false;
    normalize->add_option("IN", in, "the TNF file to read")->required();
    normalize->add_option("OUT", out, "the TNF file to write")->required();
    AddForce(*normalize, force);
    normalize->callback([] {
        RequireReadable(in);
        RequireOutputDirectory(out);
        RefuseExisting(out, force);
        const auto model = ReadChannelList(in);
        SaveDataFile(*model, out);
    });
}

const Registrar registrar(10, Setup);

}  // namespace
}  // namespace cv3::cli
