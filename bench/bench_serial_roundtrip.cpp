// One-byte round trips through the serial port, beside the floor a pseudo-terminal allows.
//
// The transfer protocols answer every byte with one byte, so the PC's cost per exchange is what
// matters. The peer (the benchmark's own thread) writes one byte to the master side of a
// pseudo-terminal and waits for the answer. Three answerers run side by side, each on a line of its
// own: a bare blocking read/write loop on the slave side (PtyEcho.h: nothing can be faster on this
// machine); the whole path of the port as the transfers use it: event thread, OnRxChar there, Read,
// Write of one byte; and the same with the hand-over of every event to the GUI thread, for
// comparison. The peer alternates between them in short blocks, so that all meet the same load on a
// shared machine. At the end the program prints the rates and, for the transfers' path, the median
// of its block-by-block ratios.
#include "Goals.h"
#include "PtyEcho.h"
#include "serial/CommEventThread.h"
#include "serial/CommInt.h"
#include "toolkit/HeadlessLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {


using cv3::bench::Block;
using cv3::bench::Clock;
using cv3::bench::Peer;
using cv3::bench::PerSecond;

// Answers every byte through the port, whose GUI thread (the loop, the port and, with GuiThread
// delivery, its handler) is a thread of its own here.
class PortEcho {
public:
    explicit PortEcho(cv3::TCommDelivery delivery) : delivery_(delivery), gui_([this] { Run(); }) {
        try {
            loop_ = opened_.get_future().get();
        } catch (...) {
            gui_.join();
            throw;
        }
    }
    ~PortEcho() {
        Stop();
        gui_.join();
    }
    // Closes the port. Its thread then waits until every event thread has left: stop all answerers
    // before the first is destroyed.
    void Stop() {
        done_ = true;
        loop_->Wake();
    }
    PortEcho(const PortEcho&) = delete;
    PortEcho& operator=(const PortEcho&) = delete;

    Peer peer;

private:
    void Run() {
        cv3::HeadlessLoop loop;
        cv3::ScopedGuiLoop installed(loop);
        {
            cv3::TComm comm;
            comm.SetDeviceName(peer.slavePath());
            comm.SetFlowControl(cv3::fcNone);
            comm.SetBaudRate(cv3::br115200);
            comm.SetDelivery(delivery_);
            comm.OnRxChar = [](cv3::TCustomComm& sender, int count) {
                unsigned char buffer[128];
                const int n = sender.Read(buffer, std::min(count, 128));
                if (n > 0) sender.Write(buffer, n);
            };
            try {
                comm.Open();
            } catch (...) {
                opened_.set_exception(std::current_exception());
                return;
            }
            opened_.set_value(&loop);
            loop.RunUntil([this] { return done_.load(); });
        }
        // The loop must outlive the event thread that hands calls to it.
        while (cv3::TCommEventThread::LiveCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    const cv3::TCommDelivery delivery_;
    std::atomic<bool> done_{false};
    std::promise<cv3::GuiLoop*> opened_;
    cv3::GuiLoop* loop_ = nullptr;
    std::thread gui_;  // last: it starts in the constructor and uses everything above
};

// Totals over every run of the benchmark, for the summary.
struct Totals {
    long long roundTrips = 0;
    Clock::duration bare{}, port{}, handedOver{};
    std::vector<double> ratios;  // the port's rate over the bare echo's, block by block
} g_totals;

// One iteration: a block of round trips through each answerer.
void RoundTrips(benchmark::State& state) {
    constexpr int kBlock = 100;
    cv3::bench::BareEcho bare;
    std::unique_ptr<PortEcho> port, handedOver;
    try {
        port = std::make_unique<PortEcho>(cv3::TCommDelivery::EventThread);
        handedOver = std::make_unique<PortEcho>(cv3::TCommDelivery::GuiThread);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Block(bare.peer, kBlock);  // every side awake and in its loop
    Block(port->peer, kBlock);
    Block(handedOver->peer, kBlock);
    Totals run;
    for (auto _ : state) {
        const Clock::duration bareBlock = Block(bare.peer, kBlock), portBlock = Block(port->peer, kBlock);
        run.bare += bareBlock;
        run.port += portBlock;
        run.ratios.push_back(std::chrono::duration<double>(bareBlock) / std::chrono::duration<double>(portBlock));
        run.handedOver += Block(handedOver->peer, kBlock);
        run.roundTrips += kBlock;
    }
    port->Stop();
    handedOver->Stop();
    const double bareRate = PerSecond(run.roundTrips, run.bare), portRate = PerSecond(run.roundTrips, run.port);
    state.counters["bare_per_s"] = bareRate;
    state.counters["port_per_s"] = portRate;
    state.counters["handed_over_per_s"] = PerSecond(run.roundTrips, run.handedOver);
    state.counters["ratio"] = portRate / bareRate;
    g_totals.roundTrips += run.roundTrips;
    g_totals.bare += run.bare;
    g_totals.port += run.port;
    g_totals.handedOver += run.handedOver;
    g_totals.ratios.insert(g_totals.ratios.end(), run.ratios.begin(), run.ratios.end());
}

BENCHMARK(RoundTrips)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_totals.roundTrips > 0) {
        const double bare = PerSecond(g_totals.roundTrips, g_totals.bare);
        const double port = PerSecond(g_totals.roundTrips, g_totals.port);
        const double handedOver = PerSecond(g_totals.roundTrips, g_totals.handedOver);
        std::printf("one-byte round trips per second: whole path %.0f (%.1f us each), bare echo %.0f (%.1f us each), "
                    "with the hand-over to the GUI thread %.0f (%.2f of the bare echo)\n",
                    port, 1e6 / port, bare, 1e6 / bare, handedOver, handedOver / bare);
        std::printf("whole path over bare echo, block by block: median of %zu blocks of 100\n", g_totals.ratios.size());
        cv3::bench::ReportRow("serial.roundtrip", cv3::bench::Percentile(g_totals.ratios, 0.5));
    }
    return 0;
}
