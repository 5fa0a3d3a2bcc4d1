// A whole upload against the emulated receiver over a pseudo-terminal, in one process: the receiver
// on its own thread, the PC's dialog on the GUI-thread loop.
//
// Reported: round trips per second (each byte the receiver sends and the PC's answer), unpaced,
// beside a bare echo on a pseudo-terminal of its own (PtyEcho.h): the receiver stops after every
// segment of the upload and runs a block of bare round trips, so both meet the same load; the row is
// the median, over the segments, of the upload's rate over the bare echo's next to it. Also the
// PC's turnaround per received byte, from the moment the receiver's byte was written into the line
// (from then on it is readable at the PC's end) to the moment the PC's answering Write returned:
// median and 99th percentile in microseconds. That span includes the kernel's delivery across the
// pseudo-terminal; the handler's share alone (from the port's received-characters event on the
// event thread to the Write returning) is reported beside it. The paced run models a 115200 bit/s
// line (10 bits per byte each way) and shows how long a user waits.
#include "Goals.h"
#include "PtyEcho.h"
#include "transfer/HeadlessTransferView.h"
#include "emulator/ReceiverEmulator.h"
#include "transfer/TransferDialog.h"
#include "toolkit/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The receiver's last byte on the line, and how many it has sent.
struct SendClock {
    std::atomic<std::int64_t> lastNs{0};
    std::atomic<std::uint64_t> count{0};
    void Sent() {
        lastNs.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        count.fetch_add(1, std::memory_order_release);
    }
};

// The first write after each new receiver byte is the PC's answer to it.
class Turnaround final : public cv3::TransferLineObserver {
public:
    explicit Turnaround(SendClock& sent) : sent_(sent) {
        samples.reserve(500000);
        handler.reserve(500000);
    }
    void Arrived() override { arrived_ = Clock::now(); }
    void Written(std::size_t) override {
        const std::uint64_t count = sent_.count.load(std::memory_order_acquire);
        if (count == answered_) return;
        answered_ = count;
        const auto now = Clock::now();
        samples.push_back(static_cast<double>(now.time_since_epoch().count() -
                                              sent_.lastNs.load(std::memory_order_relaxed)) / 1000.0);
        handler.push_back(std::chrono::duration<double, std::micro>(now - arrived_).count());
    }
    std::vector<double> samples;  // from the receiver's write
    std::vector<double> handler;  // from the received-characters event

private:
    SendClock& sent_;
    std::uint64_t answered_ = 0;
    Clock::time_point arrived_{};
};

// Splits the receiver's sending into segments and runs a block of bare-echo round trips between
// them, on the receiver's thread: the rates of both, pair by pair.
class Interleave {
public:
    static constexpr std::uint64_t kSegment = 20000;  // upload round trips per segment
    static constexpr int kBareBlock = 5000;

    // Called as the receiver has sent its `count`-th byte.
    void Sent(std::uint64_t count) {
        if (count % kSegment != 0) return;
        const auto now = Clock::now();
        // The first segment holds the start (the port opening, the boot frame): not measured.
        if (count > kSegment) {
            uploadRates.push_back(cv3::bench::PerSecond(kSegment, now - segmentStart_));
            const Clock::duration spent = cv3::bench::Block(bare_.peer, kBareBlock);
            bareRates.push_back(cv3::bench::PerSecond(kBareBlock, spent));
            bareTime += spent;
        }
        segmentStart_ = Clock::now();
    }
    std::vector<double> uploadRates, bareRates;
    Clock::duration bareTime{};  // spent in the bare echo's blocks, not in the upload

private:
    cv3::bench::BareEcho bare_;
    Clock::time_point segmentStart_{};
};


// The unpaced runs' pairs of rates, for the row.
std::vector<double> g_ratios;

void RunUpload(benchmark::State& state, unsigned paceBaud) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("cv3-bench-transfer-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::uint8_t> memory(cv3::kReceiverMemorySize);
    std::mt19937 random(7);
    for (auto& b : memory) b = static_cast<std::uint8_t>(random());
    cv3::WriteFileAtomically(dir / "memory.bin", memory);

    for (auto _ : state) {
        SendClock sent;
        std::optional<Interleave> interleave;
        if (paceBaud == 0) interleave.emplace();
        cv3::EmulatorOptions options;
        options.memory = dir / "memory.bin";
        options.paceBaud = paceBaud;
        options.onSent = [&sent, &interleave] {
            sent.Sent();
            if (interleave) interleave->Sent(sent.count.load(std::memory_order_relaxed));
        };
        cv3::ReceiverEmulator receiver(options);
        std::thread thread([&] { receiver.Run(); });

        Turnaround turnaround(sent);
        cv3::UploadDialog dialog;
        dialog.SetPort(receiver.DevicePath(), cv3::br115200);
        dialog.SetFileName(dir / "up.raw");
        dialog.SetLineObserver(&turnaround);
        cv3::HeadlessTransferView view;
        const auto start = Clock::now();
        const cv3::TransferOutcome outcome = dialog.ShowModal(view);
        const double seconds = std::chrono::duration<double>(Clock::now() - start -
                                                             (interleave ? interleave->bareTime : Clock::duration{}))
                                   .count();
        thread.join();
        if (outcome.state != cv3::TransferOutcome::State::Completed) state.SkipWithError(outcome.message.c_str());

        state.SetIterationTime(seconds);
        state.counters["round_trips_per_s"] = static_cast<double>(sent.count.load()) / seconds;
        state.counters["turnaround_median_us"] = cv3::bench::Percentile(turnaround.samples, 0.5);
        state.counters["turnaround_p99_us"] = cv3::bench::Percentile(turnaround.samples, 0.99);
        state.counters["handler_median_us"] = cv3::bench::Percentile(turnaround.handler, 0.5);
        state.counters["handler_p99_us"] = cv3::bench::Percentile(turnaround.handler, 0.99);
        state.counters["upload_s"] = seconds;
        if (interleave) {
            std::vector<double> ratios;
            for (std::size_t i = 0; i < interleave->uploadRates.size(); ++i)
                ratios.push_back(interleave->uploadRates[i] / interleave->bareRates[i]);
            state.counters["segments"] = static_cast<double>(ratios.size());
            state.counters["upload_median_per_s"] = cv3::bench::Percentile(interleave->uploadRates, 0.5);
            state.counters["bare_median_per_s"] = cv3::bench::Percentile(interleave->bareRates, 0.5);
            state.counters["ratio_median"] = cv3::bench::Percentile(ratios, 0.5);
            g_ratios.insert(g_ratios.end(), ratios.begin(), ratios.end());
        }
    }
    std::filesystem::remove_all(dir);
}

void BM_UploadUnpaced(benchmark::State& state) { RunUpload(state, 0); }
void BM_UploadPaced115200(benchmark::State& state) { RunUpload(state, 115200); }

BENCHMARK(BM_UploadUnpaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_UploadPaced115200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ratios.size() >= 9) {
        std::printf("upload round trips per second over a bare echo's, segment by segment: median of %zu\n",
                    g_ratios.size());
        cv3::bench::ReportRow("transfer.upload", cv3::bench::Percentile(g_ratios, 0.5));
    } else if (!g_ratios.empty()) {
        std::printf("transfer.upload: only %zu segments measured, 9 needed\n", g_ratios.size());
    }
    return 0;
}
