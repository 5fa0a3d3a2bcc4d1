// Throughput and ratio of the two codecs, each through the container in memory as callers use it,
// beside LZ4 and zlib on the same buffers (the inputs of BenchInputs.h). Every benchmark runs 9
// repetitions, shuffled among those of the others so that the codecs of a ratio meet the same load;
// after the runs one table sums up the medians, and the speed of LZRW1/KH relative to LZ4 is
// reported against its goals, beside its single-thread compression (LZRW1/KH-1, no goal).
#include "BenchInputs.h"
#include "Goals.h"

#include "compress/Lzrw1.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using cv3::bench::Bytes;
using cv3::bench::Inputs;

// One codec: both directions over whole buffers (compression only where decompress is null).
struct Codec {
    Bytes (*compress)(const Bytes&);
    // The size argument is the length of the unpacked data, which the LZ4 and zlib functions need
    // to set up their output; the LZRW1/KH and LZHUF entries ignore it.
    Bytes (*decompress)(const Bytes& packed, std::size_t size);
};

Bytes Lz4Compress(const Bytes& in) {
    // LZ4_compressBound gives the worst-case packed length, so data that does not compress still
    // fits; the buffer is cut to the real length afterwards. LZ4 counts in int, so inputs must
    // stay below 2 GiB.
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
    // A malformed block gives a negative result and a short one a smaller count, so this one
    // comparison covers both.
    if (n != static_cast<int>(size)) throw std::runtime_error("LZ4_decompress_safe failed");
    return out;
}

// With the level as a template argument, each level is a plain function of its own that fits the
// function pointer in Codec.
template <int Level>
Bytes ZlibCompress(const Bytes& in) {
    uLongf n = compressBound(in.size());
    Bytes out(n);
    if (compress2(out.data(), &n, in.data(), in.size(), Level) != Z_OK) throw std::runtime_error("compress2 failed");
    out.resize(n);
    return out;
}

Bytes ZlibInflate(const Bytes& packed, std::size_t size) {
    // zlib reads n as the room in the output and overwrites it with the bytes written. A stream
    // that unpacks to fewer bytes can still return Z_OK, hence the second check on n.
    uLongf n = size;
    Bytes out(size);
    if (uncompress(out.data(), &n, packed.data(), packed.size()) != Z_OK || n != size)
        throw std::runtime_error("uncompress failed");
    return out;
}

// Codecs() stores the entry under this key and PrintTable looks it up by the same key, so both
// must use this constant.
constexpr const char* kOneThread = "LZRW1/KH-1";

Bytes OneThreadCompress(const Bytes& in) {
    cv3::TBorrowedMemoryStream input(in);
    cv3::TMemoryStream output;
    // Room for the input, 3 bytes for each whole block and 16 more is requested up front, to keep
    // growth of the output out of the timed work.
    output.Reserve(in.size() + in.size() / cv3::kLzrBlockSize * 3 + 16);
    cv3::Tlzrw1 lzrw1;
    lzrw1.CompressMode = cv3::TCompressMode::Fast;
    lzrw1.FastThreads = 0;
    lzrw1.UseStreams(input, output);
    lzrw1.Compress();
    return output.TakeBytes();
}

const std::map<std::string, Codec>& Codecs() {
    static const std::map<std::string, Codec> codecs = {
        {"LZRW1/KH", {[](const Bytes& in) { return cv3::CompressBuffer(in, cv3::TCompressMode::Fast); },
                      [](const Bytes& packed, std::size_t) { return cv3::DecompressBuffer(packed); }}},
        // Compression only: the coder threads off, for the single-thread figure.
        {kOneThread, {OneThreadCompress, nullptr}},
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
        // Each iteration packs the same input, so the size left by the last one serves for the
        // ratio.
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Both directions count unpacked bytes, so their rates can be compared whatever the ratio.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    // Packed size as a percentage of the input: 250000 bytes from 1000000 give 25, and smaller is
    // better. ReportRuns fetches the counter by this exact name.
    state.counters["ratio%"] = 100.0 * static_cast<double>(packed) / static_cast<double>(in.size());
}

void Decompress(benchmark::State& state, const std::string& input, const std::string& codec) {
    const Bytes& in = Inputs().at(input);
    const Codec& c = Codecs().at(codec);
    const Bytes packed = c.compress(in);
    // Packing and one checked round trip happen before the timed loop. A mismatch marks the run as
    // failed, and ReportRuns then keeps it out of the medians.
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

// Collects MB/s and ratio of every repetition per "direction/input/codec"; the console shows the
// repetitions' aggregates (or the single run when there is one).
class TableReporter final : public benchmark::ConsoleReporter {
public:
    // A speed of 0 means that nothing was measured, as for decompression with the single-thread
    // entry.
    struct Row {
        double compressMBs = 0;
        double decompressMBs = 0;
        double ratio = 0;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
            // Aggregates are themselves means, medians and deviations of the repetitions; counting
            // them as samples would distort the medians taken here.
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            // Only the first two slashes separate fields: "compress/text/LZRW1/KH" gives input
            // "text" and codec "LZRW1/KH". Options set on the benchmark itself, such as MinTime,
            // would append a further "/..." to the name and end up in the codec.
            const auto first = name.find('/');
            const auto second = name.find('/', first + 1);
            const std::string input = name.substr(first + 1, second - first - 1);
            const std::string codec = name.substr(second + 1);
            // The adjusted time is per iteration in the run's unit, so 2 ms becomes 0.002 s, and
            // 1048576 bytes give about 524.3 MB/s. Real time is used because the default CPU time
            // covers the calling thread only and would miss the work of coder threads.
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const double mbs = static_cast<double>(Inputs().at(input).size()) / seconds / 1e6;
            Samples& samples = samples_[input][codec];
            // This tells the directions apart because "decompress" does not begin with "compress".
            if (name.starts_with("compress")) {
                samples.compressMBs.push_back(mbs);
                samples.ratio = run.counters.at("ratio%");
            } else {
                samples.decompressMBs.push_back(mbs);
            }
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    void PrintTable() const {
        std::map<std::string, std::map<std::string, Row>> rows;  // input -> codec -> medians
        for (const auto& [input, codecs] : samples_)
            for (const auto& [codec, samples] : codecs)
                rows[input][codec] = {Median(samples.compressMBs), Median(samples.decompressMBs), samples.ratio};
        std::printf("\n%-7s %-9s %14s %16s %8s\n", "input", "codec", "compress MB/s", "decompress MB/s", "ratio %");
        for (const auto& [input, codecs] : rows)
            for (const auto& [codec, row] : codecs)
                std::printf("%-7s %-9s %14.1f %16.1f %8.1f\n", input.c_str(), codec.c_str(), row.compressMBs,
                            row.decompressMBs, row.ratio);
        std::printf("\nLZRW1/KH speed relative to LZ4\n");
        for (const auto& [input, codecs] : rows) {
            // A codec left out by a command-line filter yields a zero Row. The checks for > 0
            // below then skip its line and also prevent a division by zero.
            const auto at = [&](const char* codec) { return codecs.count(codec) ? codecs.at(codec) : Row{}; };
            const Row ours = at("LZRW1/KH");
            const Row lz4 = at("LZ4");
            // The figure is a quotient of medians: 400 MB/s against 500 MB/s reports 0.80. The ID
            // ends in the input's name and must match a goals.tsv entry to show a goal.
            if (ours.compressMBs > 0 && lz4.compressMBs > 0)
                cv3::bench::ReportRow("lzrw1kh.compress." + input, ours.compressMBs / lz4.compressMBs);
            if (ours.decompressMBs > 0 && lz4.decompressMBs > 0)
                cv3::bench::ReportRow("lzrw1kh.decompress." + input, ours.decompressMBs / lz4.decompressMBs);
            const Row alone = at(kOneThread);
            if (alone.compressMBs > 0 && lz4.compressMBs > 0)
                cv3::bench::ReportRow("lzrw1kh.compress." + input + ".one-thread", alone.compressMBs / lz4.compressMBs);
        }
        // A default-constructed coder supplies the thread settings, so the printed text follows
        // the defaults in the class.
        const cv3::Tlzrw1 defaults;
        std::printf("LZRW1/KH compresses inputs of %lld bytes or more on up to %u coder threads and the calling thread",
                    static_cast<long long>(defaults.FastThreadsFrom), defaults.FastThreads);
        for (const auto& [input, bytes] : Inputs())
            std::printf("%s %s: %s", input == Inputs().begin()->first ? ";" : ",", input.c_str(),
                        static_cast<std::int64_t>(bytes.size()) >= defaults.FastThreadsFrom && defaults.FastThreads > 0
                            ? "threads"
                            : "calling thread");
        std::printf(" (%s: the calling thread alone)\n", kOneThread);
    }

private:
    struct Samples {
        std::vector<double> compressMBs;
        std::vector<double> decompressMBs;
        double ratio = 0;
    };

    // Takes a copy because sorting reorders it. Nine values give the fifth; an even count gives
    // the mean of the middle two, so 1, 2, 4, 9 yield 3.
    static double Median(std::vector<double> values) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::map<std::string, std::map<std::string, Samples>> samples_;  // input -> codec -> repetitions
};

}  // namespace

int main(int argc, char** argv) {
    // Inputs() builds all its buffers here, before the arguments are parsed, so their construction
    // does not fall into a measurement.
    for (const auto& [input, bytes] : Inputs())
        for (const auto& [codec, c] : Codecs()) {
            benchmark::RegisterBenchmark(("compress/" + input + "/" + codec).c_str(), Compress, input, codec)
                ->Unit(benchmark::kMillisecond);
            if (c.decompress)
                benchmark::RegisterBenchmark(("decompress/" + input + "/" + codec).c_str(), Decompress, input, codec)
                    ->Unit(benchmark::kMillisecond);
        }
    // Defaults that the command line may override: 9 repetitions of at least 0.1 s each, interleaved.
    std::vector<char*> args(argv, argv + argc);
    // The argument list holds pointers into these three strings, so they must outlive Initialize.
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string minTime = "--benchmark_min_time=0.1";
    // The defaults go right after the program name and before the user's arguments, because the
    // last occurrence of a flag wins.
    args.insert(args.begin() + 1, {repetitions.data(), interleaving.data(), minTime.data()});
    // Counted before the terminating null is added, so that argv[argc] is null as in a normal
    // call.
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; a leftover, such as a mistyped flag, ends the program
    // before the long runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The table needs the samples collected during the runs, so it can only follow them.
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}
