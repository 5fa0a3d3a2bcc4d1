// The floor a pseudo-terminal allows for one-byte round trips: a peer on the controlling side that
// writes one byte and waits for its answer, and a bare blocking read/write loop on the other side
// that answers it. Nothing that answers through more layers can be faster on this machine, so the
// benchmarks measure their answerers against this one, in alternating blocks of the same run, and
// take the median of the block-by-block ratios (a load spike on a shared machine moves one pair).
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace cv3::bench {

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

using Clock = std::chrono::steady_clock;

// `roundTrips` round trips with `peer`; the time they took.
inline Clock::duration Block(Peer& peer, int roundTrips) {
    const auto start = Clock::now();
    for (int i = 0; i < roundTrips; ++i) peer.RoundTrip();
    return Clock::now() - start;
}

inline double PerSecond(long long count, Clock::duration spent) {
    return static_cast<double>(count) / std::chrono::duration<double>(spent).count();
}

// The value below which a share `p` of `values` lies (0.5: the median).
inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

}  // namespace cv3::bench
