// One-byte round trips through the serial port, beside the floor a pseudo-terminal allows.
//
// The transfer protocols answer every byte with one byte, so the PC's cost per exchange is what
// matters. The peer (the benchmark's own thread) writes one byte to the master side of a
// pseudo-terminal and waits for the answer. Two answerers run side by side, each on a line of its own:
// a bare blocking read/write loop on the slave side (nothing can be faster on this machine), and the
// whole path of the port: event thread, hand-over to the GUI thread, OnRxChar, Read, Write of one
// byte. The peer alternates between them in short blocks, so that both meet the same load on a shared
// machine. At the end the program prints both rates and their ratio.
#include "Goals.h"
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
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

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

// Answers every byte with a blocking read/write loop.
class BareEcho {
public:
    BareEcho()
        : echo_([path = peer.slavePath()] {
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
          }) {}
    ~BareEcho() {
        peer.HangUp();
        echo_.join();
    }
    BareEcho(const BareEcho&) = delete;
    BareEcho& operator=(const BareEcho&) = delete;

    Peer peer;

private:
    std::thread echo_;
};

// Answers every byte through the port, whose GUI thread (the loop, the port and its handler) is a
// thread of its own here.
class PortEcho {
public:
    PortEcho() : gui_([this] { Run(); }) {
        try {
            loop_ = opened_.get_future().get();
        } catch (...) {
            gui_.join();
            throw;
        }
    }
    ~PortEcho() {
        done_ = true;
        loop_->Wake();
        gui_.join();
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

    std::atomic<bool> done_{false};
    std::promise<cv3::GuiLoop*> opened_;
    cv3::GuiLoop* loop_ = nullptr;
    std::thread gui_;  // last: it starts in the constructor and uses everything above
};

// Totals over every run of the benchmark, for the summary.
struct Totals {
    long long roundTrips = 0;
    Clock::duration bare{}, port{};
} g_totals;

Clock::duration Block(Peer& peer, int roundTrips) {
    const auto start = Clock::now();
    for (int i = 0; i < roundTrips; ++i) peer.RoundTrip();
    return Clock::now() - start;
}

double PerSecond(long long count, Clock::duration spent) {
    return static_cast<double>(count) / std::chrono::duration<double>(spent).count();
}

// One iteration: a block of round trips through each answerer.
void RoundTrips(benchmark::State& state) {
    constexpr int kBlock = 100;
    BareEcho bare;
    std::unique_ptr<PortEcho> port;
    try {
        port = std::make_unique<PortEcho>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Block(bare.peer, kBlock);  // both sides awake and in their loops
    Block(port->peer, kBlock);
    Totals run;
    for (auto _ : state) {
        run.bare += Block(bare.peer, kBlock);
        run.port += Block(port->peer, kBlock);
        run.roundTrips += kBlock;
    }
    const double bareRate = PerSecond(run.roundTrips, run.bare), portRate = PerSecond(run.roundTrips, run.port);
    state.counters["bare_per_s"] = bareRate;
    state.counters["port_per_s"] = portRate;
    state.counters["ratio"] = portRate / bareRate;
    g_totals.roundTrips += run.roundTrips;
    g_totals.bare += run.bare;
    g_totals.port += run.port;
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
        std::printf("one-byte round trips per second: whole path %.0f (%.1f us each), bare echo %.0f (%.1f us each)\n",
                    port, 1e6 / port, bare, 1e6 / bare);
        cv3::bench::ReportRow("serial.roundtrip", port / bare);
    }
    return 0;
}
