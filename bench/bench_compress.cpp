// Throughput and ratio of the two codecs, each through the container in memory as callers use it,
// beside LZ4 and zlib on the same buffers. Three inputs are made here: a channel-list-like text of
// 1 MB, the 393216-byte flash image of the large example, and 1 MB of random bytes. After the runs
// one table sums them up, with the speed of ours relative to the reference codecs.
#include "compress/Lzrw1.h"
#include "image/DefineValues.h"
#include "image/ServiceConfigImage.h"
#include "channel/TnfReader.h"
#include "toolkit/Messages.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Next(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Service lines of a channel list: recurring names and numbers, TAB-separated, CR LF.
Bytes ChannelText(std::size_t size) {
    static const char* const names[] = {"Das Erste", "ZDF", "Sport Plus", "News 24", "Radio Alpha",
                                        "Kino Klassik", "Musik Kanal", "Wetter", "Kinder TV", "Doku"};
    std::uint32_t seed = 11;
    std::string text = "[CALVORA V3 FILE]\r\n";
    while (text.size() < size) {
        const std::uint32_t r = Next(seed);
        text += "S\t" + std::to_string(r % 4000) + "\t" + names[r % 10] + " " + std::to_string(r % 23) + "\t" +
                std::to_string(10700 + r % 2050) + "\t" + ((r & 1) ? "H" : "V") + "\t" +
                std::to_string(22000 + (r >> 4) % 8 * 500) + "\t" + std::to_string(r % 3) + "\t" +
                std::to_string(0x100 + (r >> 6) % 0x1F00) + "\r\n";
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

Bytes RandomBytes(std::size_t size) {
    std::uint32_t seed = 5;
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(Next(seed));
    return bytes;
}

class QuietSink final : public cv3::MessageSink {
public:
    void ErrorBox(std::string_view) override {}
    void WarningBox(std::string_view) override {}
    void Note(std::string_view) override {}
};

// The flash image (three-block variant, 393216 bytes) that the large example converts into.
Bytes FlashImage() {
    std::ifstream in(CV3_SOURCE_DIR "/examples/large.tnf", std::ios::binary);
    const std::string tnf{std::istreambuf_iterator<char>(in), {}};
    if (tnf.empty()) throw std::runtime_error("cannot read " CV3_SOURCE_DIR "/examples/large.tnf");
    static QuietSink quiet;
    cv3::SetMessageSink(&quiet);
    const auto model = cv3::MakeChannelModel();
    cv3::DataFileToBuffer(tnf, *model);
    constexpr std::uint8_t kThreeBlockFlash = 1;
    cv3::CheckData(model->menu, kThreeBlockFlash);
    return cv3::MakeServiceConfigRawData(*model, cv3::SetupDefineValue(kThreeBlockFlash)).image;
}

const std::map<std::string, Bytes>& Inputs() {
    static const std::map<std::string, Bytes> inputs = {
        {"text", ChannelText(1 << 20)}, {"image", FlashImage()}, {"random", RandomBytes(1 << 20)}};
    return inputs;
}

// One codec: both directions over whole buffers.
struct Codec {
    Bytes (*compress)(const Bytes&);
    Bytes (*decompress)(const Bytes& packed, std::size_t size);
};

Bytes Lz4Compress(const Bytes& in) {
    Bytes out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(in.size()))));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(out.data()),
                                       static_cast<int>(in.size()), static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Bytes Lz4Decompress(const Bytes& packed, std::size_t size) {
    Bytes out(size);
    const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()), reinterpret_cast<char*>(out.data()),
                                      static_cast<int>(packed.size()), static_cast<int>(size));
    if (n != static_cast<int>(size)) throw std::runtime_error("LZ4_decompress_safe failed");
    return out;
}

template <int Level>
Bytes ZlibCompress(const Bytes& in) {
    uLongf n = compressBound(in.size());
    Bytes out(n);
    if (compress2(out.data(), &n, in.data(), in.size(), Level) != Z_OK) throw std::runtime_error("compress2 failed");
    out.resize(n);
    return out;
}

Bytes ZlibInflate(const Bytes& packed, std::size_t size) {
    uLongf n = size;
    Bytes out(size);
    if (uncompress(out.data(), &n, packed.data(), packed.size()) != Z_OK || n != size)
        throw std::runtime_error("uncompress failed");
    return out;
}

const std::map<std::string, Codec>& Codecs() {
    static const std::map<std::string, Codec> codecs = {
        {"LZRW1/KH", {[](const Bytes& in) { return cv3::CompressBuffer(in, cv3::TCompressMode::Fast); },
                      [](const Bytes& packed, std::size_t) { return cv3::DecompressBuffer(packed); }}},
        {"LZHUF", {[](const Bytes& in) { return cv3::CompressBuffer(in, cv3::TCompressMode::Good); },
                   [](const Bytes& packed, std::size_t) { return cv3::DecompressBuffer(packed); }}},
        {"LZ4", {Lz4Compress, Lz4Decompress}},
        {"zlib-1", {ZlibCompress<1>, ZlibInflate}},
        {"zlib-9", {ZlibCompress<9>, ZlibInflate}},
    };
    return codecs;
}

void Compress(benchmark::State& state, const std::string& input, const std::string& codec) {
    const Bytes& in = Inputs().at(input);
    std::size_t packed = 0;
    for (auto _ : state) {
        const Bytes out = Codecs().at(codec).compress(in);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    state.counters["ratio%"] = 100.0 * static_cast<double>(packed) / static_cast<double>(in.size());
}

void Decompress(benchmark::State& state, const std::string& input, const std::string& codec) {
    const Bytes& in = Inputs().at(input);
    const Codec& c = Codecs().at(codec);
    const Bytes packed = c.compress(in);
    if (c.decompress(packed, in.size()) != in) {
        state.SkipWithError("the round trip differs");
        return;
    }
    for (auto _ : state) {
        const Bytes out = c.decompress(packed, in.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// Collects MB/s and ratio per "direction/input/codec" while the console reporter prints as usual.
class TableReporter final : public benchmark::ConsoleReporter {
public:
    struct Row {
        double compressMBs = 0;
        double decompressMBs = 0;
        double ratio = 0;
    };
    std::map<std::string, std::map<std::string, Row>> rows;  // input -> codec -> row

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            const auto first = name.find('/');
            const auto second = name.find('/', first + 1);
            const std::string input = name.substr(first + 1, second - first - 1);
            const std::string codec = name.substr(second + 1);
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const double mbs = static_cast<double>(Inputs().at(input).size()) / seconds / 1e6;
            Row& row = rows[input][codec];
            if (name.starts_with("compress")) {
                row.compressMBs = mbs;
                row.ratio = run.counters.at("ratio%");
            } else {
                row.decompressMBs = mbs;
            }
        }
    }

    void PrintTable() const {
        std::printf("\n%-7s %-9s %14s %16s %8s\n", "input", "codec", "compress MB/s", "decompress MB/s", "ratio %");
        for (const auto& [input, codecs] : rows)
            for (const auto& [codec, row] : codecs)
                std::printf("%-7s %-9s %14.1f %16.1f %8.1f\n", input.c_str(), codec.c_str(), row.compressMBs,
                            row.decompressMBs, row.ratio);
        std::printf("\nrelative speed (goal)\n");
        for (const auto& [input, codecs] : rows) {
            const auto at = [&](const char* codec) { return codecs.count(codec) ? codecs.at(codec) : Row{}; };
            const auto share = [](double ours, double theirs) { return theirs > 0 ? ours / theirs : 0.0; };
            std::printf("%-7s LZRW1/KH/LZ4 compress %.2f (0.50)  decompress %.2f (0.25)  "
                        "LZHUF/zlib-9 compress %.2f (1.50)  LZHUF/inflate %.2f (0.15)\n",
                        input.c_str(), share(at("LZRW1/KH").compressMBs, at("LZ4").compressMBs),
                        share(at("LZRW1/KH").decompressMBs, at("LZ4").decompressMBs),
                        share(at("LZHUF").compressMBs, at("zlib-9").compressMBs),
                        share(at("LZHUF").decompressMBs, at("zlib-9").decompressMBs));
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (const auto& [input, bytes] : Inputs())
        for (const auto& [codec, c] : Codecs()) {
            benchmark::RegisterBenchmark(("compress/" + input + "/" + codec).c_str(), Compress, input, codec)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("decompress/" + input + "/" + codec).c_str(), Decompress, input, codec)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}
