/*
 * Plays the far end of a serial line on the master of a pseudo-terminal and runs the GUI loop
 * under a time limit. The master does not block, so Send and Receive wait with poll between
 * attempts. PumpFor and EventThreadsGone are both PumpUntil with a condition of their own.
 */
#include "support/PtyPair.h"

#include "serial/CommEventThread.h"
#include "toolkit/GuiLoop.h"
#include "toolkit/Timer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <stdexcept>

namespace cv3::test {

using Clock = std::chrono::steady_clock;

PtyPair::PtyPair() {
    char name[256];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    slavePath_ = name;
    // A child process started meanwhile (a host, cv3) must not inherit the peer's end: it would keep
    // the line from ever hanging up.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Without O_NONBLOCK a read on a silent line would block, and Receive could not keep its
    // limit.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    termios raw{};
    tcgetattr(master_, &raw);
    // Raw mode stops the terminal from echoing bytes or translating line ends, so binary data
    // passes unchanged.
    cfmakeraw(&raw);
    tcsetattr(master_, TCSANOW, &raw);
}

PtyPair::~PtyPair() {
    if (master_ >= 0) close(master_);
    close(slave_);
}

termios PtyPair::SlaveSettings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

speed_t PtyPair::SlaveSpeed() const {
    const termios t = SlaveSettings();
    return cfgetospeed(&t);
}

void PtyPair::Send(const std::string& bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // A write may take only part of the data; the next round goes on from sent.
        const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) sent += static_cast<std::size_t>(n);
        else {
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 100);
        }
    }
}

std::string PtyPair::Receive(std::size_t expected, std::chrono::milliseconds limit) const {
    std::string got;
    const auto deadline = Clock::now() + limit;
    // The line is read at least once, even with a limit of zero. The result may hold more than
    // expected bytes, since whatever a read delivers is kept.
    do {
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        if (got.size() >= expected) break;
        pollfd p{master_, POLLIN, 0};
        poll(&p, 1, 10);
    } while (Clock::now() < deadline);
    return got;
}

void PtyPair::HangUp() {
    close(master_);
    master_ = -1;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    bool expired = false;
    TTimer tick;
    tick.SetInterval(5);
    // Only the tick sets expired, so the limit is noticed with the first tick after it, not at the
    // exact moment.
    tick.OnTimer = [&] { expired = Clock::now() >= deadline; };
    tick.SetEnabled(true);
    Gui().RunUntil([&] { return done() || expired; });
    // Asked once more, so a condition that comes true just as time runs out still counts. done
    // must therefore bear being called repeatedly.
    return done();
}

void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([] { return false; }, span);
}

bool EventThreadsGone(std::chrono::milliseconds limit) {
    return PumpUntil([] { return TCommEventThread::LiveCount() == 0; }, limit);
}

}  // namespace cv3::test
