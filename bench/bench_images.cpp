// Building the two receiver images from a full channel model. Building must stay linear in the number
// of entries; a full 4000-service build is expected well under a millisecond of CPU.
#include "convert/DefineValues.h"
#include "convert/MenuConfigImage.h"
#include "convert/ServiceConfigImage.h"
#include "toolkit/Messages.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace cv3;

// Services spread over every transport stream, provider and network, TV and radio mixed, some in
// favourite lists: the shape of a receiver that has scanned a busy sky.
std::unique_ptr<ChannelModel> FullModel(int services) {
    auto model = MakeChannelModel();
    model->transportStreams.wTSNum = kMaxTransportStreams;
    model->networks.wNetworkNum = kMaxNetworks;
    model->providers.wProviderNum = kMaxProviders;
    for (int i = 0; i < kMaxTransportStreams; ++i) {
        DTTSInfo& ts = model->transportStreams.TSInfo[i];
        ts.wTsId = static_cast<std::uint16_t>(i);
        ts.wAntennaIndex = static_cast<std::uint16_t>(i % 6);
        ts.pNetworkIndex = static_cast<std::uint32_t>(i % kMaxNetworks);
        ts.SATTSInfo.dwFrequency = 10700000u + 250u * static_cast<std::uint32_t>(i);
        ts.SATTSInfo.dwSymbolRate = 27500;
    }
    for (int i = 0; i < kMaxNetworks; ++i) {
        model->networks.NetworkInfo[i].wNetworkId = static_cast<std::uint16_t>(i);
        model->networks.NetworkInfo[i].szNetworkName.assign("Network " + std::to_string(i));
        model->providers.ProviderInfo[i].szProviderName.assign("Provider " + std::to_string(i));
    }
    DTServiceTable& table = model->services;
    for (int i = 0; i < services; ++i) {
        DTServiceInfo& s = table.SVCInfo[i];
        const bool radio = i % 4 == 3;
        (radio ? table.wRadioNum : table.wTVNum)++;
        s.ServiceType = radio ? 1 : 0;
        s.wServiceId = static_cast<std::uint16_t>(i);
        s.wServiceFlag = static_cast<std::uint16_t>(i % 3);
        s.pTSIndex = static_cast<std::uint32_t>(i % kMaxTransportStreams);
        s.pProviderIndex = static_cast<std::uint32_t>(i % kMaxProviders);
        s.szServiceName.assign("Service number " + std::to_string(i));
    }
    for (auto& group : model->favorites.wFavNum) group.fill(kMaxFavorites);
    for (int a = 0; a < kAntennaSlots; ++a) model->antennas[a].dwLNBFreq = a < 6 ? 9750 : kUnusedLNBFreq;
    return model;
}

// The over-limit warning of the smaller variants is not what is measured.
class QuietSink final : public MessageSink {
public:
    void ErrorBox(std::string_view) override {}
    void WarningBox(std::string_view) override {}
    void Note(std::string_view) override {}
};

void BM_ServiceImage(benchmark::State& state) {
    const auto flash = static_cast<std::uint8_t>(state.range(0));
    const auto model = FullModel(static_cast<int>(state.range(1)));
    const TDefineValues defines = SetupDefineValue(flash);
    QuietSink quiet;
    ScopedMessageSink scope(quiet);
    for (auto _ : state) benchmark::DoNotOptimize(MakeServiceConfigRawData(*model, defines).image.data());
    state.SetComplexityN(state.range(1));
    state.SetLabel("flash variant " + std::to_string(flash));
}
// Variant 1 holds all 4000 services, variant 6 its 3780, variant 0 stops at 2000.
BENCHMARK(BM_ServiceImage)->ArgsProduct({{1}, {500, 1000, 2000, 4000}})->Complexity(benchmark::oN);
BENCHMARK(BM_ServiceImage)->ArgsProduct({{0, 4, 6}, {4000}});

void BM_MenuConfigImage(benchmark::State& state) {
    const auto model = FullModel(0);
    const TDefineValues defines = SetupDefineValue(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeMenuConfigRawData(model->menu, model->antennas, 6, defines, 31).data());
}
BENCHMARK(BM_MenuConfigImage);

}  // namespace

BENCHMARK_MAIN();
