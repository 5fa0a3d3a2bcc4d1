// One-byte round trips through the serial port, beside the floor a pseudo-terminal allows.
//
// The transfer protocols answer every byte with one byte, so the PC's cost per exchange is what
// matters. In both benchmarks the peer (the benchmark's own thread) writes one byte to the master
// side of a pseudo-terminal and waits for the answer. `BareEcho` answers with a blocking read/write
// loop on the slave side: nothing can be faster on this machine. `PortEcho` answers through the whole
// path of the port: event thread, hand-over to the GUI thread, OnRxChar, Read, Write of one byte.
// After both have run, the program prints their rates and the ratio.
#include "serial/CommEventThread.h"
#include "serial/CommInt.h"
#include "toolkit/HeadlessLoop.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The peer's end of a pseudo-terminal; the answering side opens `slavePath`.
class Peer {
public:
    Peer() {
        char name[256];
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        slavePath_ = name;
        // Raw on both sides from the start: the answering side may open the slave after the first
        // byte was sent, and the line must not echo it meanwhile. The slave descriptor is kept so
        // that the line does not hang up before the answering side has opened it.
        for (const int fd : {master_, slave_}) {
            termios raw{};
            tcgetattr(fd, &raw);
            cfmakeraw(&raw);
            tcsetattr(fd, TCSANOW, &raw);
        }
    }
    ~Peer() {
        HangUp();
        close(slave_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    const std::string& slavePath() const { return slavePath_; }

    void RoundTrip() {
        if (write(master_, &byte_, 1) != 1) throw std::runtime_error("peer write failed");
        unsigned char answer = 0;
        if (read(master_, &answer, 1) != 1 || answer != byte_) throw std::runtime_error("peer got no echo");
        ++byte_;
    }

    // The answering side sees the line hang up.
    void HangUp() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    unsigned char byte_ = 0;
};

// The best rate of each over its repetitions: the machine is shared, and the best run is the one
// least disturbed by others.
double g_bareRate = 0;
double g_portRate = 0;

// Runs the round trips and keeps their rate in `best` when it is higher.
void Measure(benchmark::State& state, Peer& peer, double& best) {
    for (int i = 0; i < 100; ++i) peer.RoundTrip();  // both sides awake and in their loops
    const auto start = Clock::now();
    for (auto _ : state) peer.RoundTrip();
    const std::chrono::duration<double> spent = Clock::now() - start;
    best = std::max(best, static_cast<double>(state.iterations()) / spent.count());
    state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                              benchmark::Counter::kIsRate);
}

void BareEcho(benchmark::State& state) {
    Peer peer;
    std::thread echo([path = peer.slavePath()] {
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return;
        termios raw{};
        tcgetattr(fd, &raw);
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
        unsigned char b;
        while (read(fd, &b, 1) == 1 && write(fd, &b, 1) == 1) {
        }
        close(fd);  // the peer hung up
    });
    Measure(state, peer, g_bareRate);
    peer.HangUp();
    echo.join();
}

void PortEcho(benchmark::State& state) {
    Peer peer;
    std::atomic<bool> done{false};
    std::promise<cv3::GuiLoop*> opened;
    // The port's GUI thread: the loop, the port and its handler all live there.
    std::thread gui([&] {
        cv3::HeadlessLoop loop;
        cv3::ScopedGuiLoop installed(loop);
        {
            cv3::TComm comm;
            comm.SetDeviceName(peer.slavePath());
            comm.SetFlowControl(cv3::fcNone);
            comm.SetBaudRate(cv3::br115200);
            comm.OnRxChar = [](cv3::TCustomComm& sender, int count) {
                unsigned char buffer[128];
                const int n = sender.Read(buffer, std::min(count, 128));
                if (n > 0) sender.Write(buffer, n);
            };
            try {
                comm.Open();
            } catch (...) {
                opened.set_exception(std::current_exception());
                return;
            }
            opened.set_value(&loop);
            loop.RunUntil([&] { return done.load(); });
        }
        // The loop must outlive the event thread that hands calls to it.
        while (cv3::TCommEventThread::LiveCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    cv3::GuiLoop* loop = nullptr;
    try {
        loop = opened.get_future().get();
    } catch (const std::exception& e) {
        gui.join();
        state.SkipWithError(e.what());
        return;
    }
    Measure(state, peer, g_portRate);
    done = true;
    loop->Wake();
    gui.join();
}

BENCHMARK(BareEcho)->UseRealTime()->Repetitions(5);
BENCHMARK(PortEcho)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of both in random order, so that both meet the same load; flags given on the
    // command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bareRate > 0 && g_portRate > 0) {
        std::printf("best one-byte round trips per second: whole path %.0f (%.1f us each), bare echo %.0f (%.1f us each)\n",
                    g_portRate, 1e6 / g_portRate, g_bareRate, 1e6 / g_bareRate);
        std::printf("whole path / bare floor: %.2f (target 0.60 or better)\n", g_portRate / g_bareRate);
    }
    return 0;
}
