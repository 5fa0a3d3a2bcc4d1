// Rebuilding the channel list of a full uploaded image: 4000 services over 1000 transport streams
// and 500 providers and networks. The reader resolves addresses through maps built once per list,
// so the rebuild is linear; the straightforward search over each list, run for comparison, is
// quadratic (about 4000 x 1000 + 4000 x 500 list reads here).
#include "FullModel.h"
#include "image/RawImageReader.h"
#include "convert/RawToTnf.h"
#include "image/ServiceConfigImage.h"
#include "image/UploadedImage.h"

#include <benchmark/benchmark.h>

namespace {

using namespace cv3;
using cv3::bench::FullModel;

constexpr std::uint8_t kFlashType = 1;  // a variant that holds 4000 services

// The uploaded (complemented) flash buffer of the full model.
const std::vector<std::uint8_t>& FullUploadedFlash() {
    static const std::vector<std::uint8_t> flash = [] {
        const TDefineValues define = SetupDefineValue(kFlashType);
        std::vector<std::uint8_t> image = MakeServiceConfigRawData(*FullModel(kMaxServices), define).image;
        image.resize(kFlashBufferSize, 0xFF);
        return Complement(image);
    }();
    return flash;
}

// The first index in 0 ... count - 1 whose list entry holds `addr`, 0 when none does.
template <typename AddrAt>
std::int32_t LinearSearch(std::int32_t count, std::uint32_t addr, AddrAt addrAt) {
    for (std::int32_t i = 0; i < count; ++i)
        if (addrAt(i) == addr) return i;
    return 0;
}

void BM_RebuildWithMaps(benchmark::State& state) {
    const TDefineValues define = SetupDefineValue(kFlashType);
    const auto& flash = FullUploadedFlash();
    for (auto _ : state) {
        const RawImageReader reader(flash, define);
        auto model = MakeChannelModel();
        MakeServiceItem(reader, define, *model);
        benchmark::DoNotOptimize(model->services.SVCInfo[kMaxServices - 1].pTSIndex);
    }
}
BENCHMARK(BM_RebuildWithMaps)->Unit(benchmark::kMillisecond);

// The same service and transport stream lookups by the straightforward search over the lists.
void BM_RebuildWithLinearSearch(benchmark::State& state) {
    const TDefineValues define = SetupDefineValue(kFlashType);
    const auto& flash = FullUploadedFlash();
    for (auto _ : state) {
        const RawImageReader reader(flash, define);
        std::int64_t sum = 0;
        for (const std::int32_t list : {0, 1})
            for (std::int32_t i = 0; i < reader.GetServiceNum(list); ++i) {
                const TServiceInfo s = reader.GetServiceInfo(list, i);
                sum += LinearSearch(reader.GetTSNum(), s.pTSAddr, [&](std::int32_t k) { return reader.GetTSAddrFromIndex(k); });
                sum += LinearSearch(reader.GetProviderNum(), s.pProviderAddr,
                                    [&](std::int32_t k) { return reader.GetProviderAddrFromIndex(k); });
            }
        for (std::int32_t i = 0; i < reader.GetTSNum(); ++i)
            sum += LinearSearch(reader.GetNetworkNum(), reader.GetTSInfo(reader.GetTSAddrFromIndex(i)).pNetworkAddr,
                                [&](std::int32_t k) { return reader.GetNetworkAddrFromIndex(k); });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RebuildWithLinearSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
