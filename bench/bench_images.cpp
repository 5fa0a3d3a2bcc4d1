// Building the two receiver images from a full channel model. Building must stay linear in the number
// of entries; a full 4000-service build is expected well under a millisecond of CPU.
#include "FullModel.h"
#include "image/DefineValues.h"
#include "image/MenuConfigImage.h"
#include "image/ServiceConfigImage.h"
#include "toolkit/Messages.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace cv3;
using cv3::bench::FullModel;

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
