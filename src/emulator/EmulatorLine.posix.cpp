/*
 * Runs the emulator's side of the line on a POSIX pseudo-terminal. The constructor opens the
 * controlling side, makes the device raw and closes it again, so that a hang-up on the controlling
 * side means the PC is not there. WaitForPc has to come before the first transfer, since it waits
 * for that hang-up to clear and starts the line clock. After that the descriptor never blocks:
 * waiting is done in poll, in short steps between which the stop request is asked.
 */
#include "emulator/EmulatorLine.h"

#include "serial/ArbitrarySpeed.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace cv3 {

namespace {

using namespace std::chrono_literals;

[[noreturn]] void Raise(const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

}  // namespace

EmulatorLine::EmulatorLine(unsigned paceBaud, std::function<bool()> stopRequested, std::function<void()> onSent)
    : stopRequested_(std::move(stopRequested)), onSent_(std::move(onSent)) {
    // Ten bits a byte, in nanoseconds: 9600 baud gives 10,000,000,000 / 9600 = 1,041,666 ns. A
    // speed of 0 leaves byteTime_ at 0, which switches Pace off.
    if (paceBaud > 0) byteTime_ = std::chrono::nanoseconds(10'000'000'000LL / paceBaud);
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) Raise("cannot open a pseudo-terminal");
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        // close may overwrite errno, and Raise builds its message from it.
        const int error = errno;
        close(master_);
        errno = error;
        Raise("cannot unlock the pseudo-terminal");
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) Raise("cannot name the pseudo-terminal");
    path_ = name;
    // Raw before the PC comes: in the default cooked mode the terminal would echo our bytes back and
    // take ETX for an interrupt. The settings stay with the terminal after this descriptor closes,
    // and the closed side then reads as "PC not there" until the PC opens it.
    const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) Raise("cannot open the pseudo-terminal's device");
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    close(slave);
    // Non-blocking, so that a full or empty terminal yields EAGAIN and the wait happens in poll,
    // where a stop request is still noticed.
    const int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

EmulatorLine::~EmulatorLine() {
    if (master_ >= 0) close(master_);
}

void EmulatorLine::WaitForPc() {
    for (;;) {
        if (stopRequested_ && stopRequested_()) throw EmulatorStopped("stopped while waiting for the PC");
        pollfd p{master_, POLLIN, 0};
        // While the device is closed poll reports the hang-up at once whatever its time-out, so
        // the pause between tries has to come from the sleep below.
        if (poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP)) break;
        std::this_thread::sleep_for(5ms);
    }
    lineClock_ = Clock::now();
}

void EmulatorLine::Send(std::uint8_t byte) {
    // The byte-time is spent before the write, so the PC sees the byte only when a real line would
    // have finished carrying it.
    Pace(lineClock_);
    for (;;) {
        const ssize_t n = write(master_, &byte, 1);
        if (n == 1) {
            if (onSent_) onSent_();
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) throw EmulatorLineClosed("the PC closed the line");
        // Reached when the terminal takes no more bytes for now; the same byte is tried again
        // after at most kStopCheck.
        pollfd p{master_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(kStopCheck.count()));
        if (p.revents & POLLHUP) throw EmulatorLineClosed("the PC closed the line");
        if (stopRequested_ && stopRequested_()) throw EmulatorStopped("stopped");
    }
}

bool EmulatorLine::WaitReadable(std::chrono::milliseconds limit) {
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(limit.count()));
    if (ready < 0 && errno != EINTR) Raise("cannot wait for the PC");
    // An interrupted poll looks like a time-out to the caller; Receive simply goes round again.
    if (ready <= 0) return false;
    // A hang-up with bytes still queued delivers them first.
    if (p.revents & POLLIN) return true;
    if (p.revents & (POLLHUP | POLLERR)) throw EmulatorLineClosed("the PC closed the line");
    return false;
}

void EmulatorLine::FillBuffer() {
    // The read starts at the front of buffer_ and overwrites it, so this may be called only once
    // each buffered byte has been handed out.
    const ssize_t n = read(master_, buffer_, sizeof buffer_);
    if (n > 0) {
        bufferStart_ = 0;
        bufferEnd_ = static_cast<std::size_t>(n);
        bufferArrival_ = Clock::now();
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        throw EmulatorLineClosed("the PC closed the line");
    }
}

EmulatorPcLine EmulatorLine::PcSettings() const {
    termios t{};
    tcgetattr(master_, &t);
    static constexpr unsigned kSizes[] = {5, 6, 7, 8};
    EmulatorPcLine line;
    // The size bits step by CS6, so the division gives an index: CS5 is 0 and yields 5, CS8 is
    // three steps and yields 8.
    line.dataBits = kSizes[(t.c_cflag & CSIZE) / CS6];
    line.parity = (t.c_cflag & PARENB) != 0;
    line.twoStopBits = (t.c_cflag & CSTOPB) != 0;
    line.hardwareFlow = (t.c_cflag & CRTSCTS) != 0;
    line.softwareFlow = (t.c_iflag & (IXON | IXOFF)) != 0;
    line.lineEditing = (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) != 0;
    // IGNBRK only drops a break, which is no data byte: the Windows port's driver (Wine's among them)
    // sets it on a raw line.
    line.translates =
        (t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK)) != 0 || (t.c_oflag & OPOST) != 0;
    return line;
}

unsigned EmulatorLine::PcSpeed() const { return ArbitrarySpeed(master_); }

std::optional<std::uint8_t> EmulatorLine::Linger(std::chrono::milliseconds limit) {
    std::optional<std::uint8_t> stray;
    // Bytes already read but not consumed also came after the end of the exchange, so the first of
    // them is the stray one.
    if (bufferStart_ < bufferEnd_) stray = buffer_[bufferStart_];
    bufferStart_ = bufferEnd_ = 0;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end && !(stopRequested_ && stopRequested_())) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(kStopCheck.count())) < 0 && errno != EINTR) break;
        // Input is looked at before the hang-up, so bytes the PC sent just before closing are
        // still found.
        if (p.revents & POLLIN) {
            const ssize_t n = read(master_, buffer_, sizeof buffer_);
            if (n > 0 && !stray) stray = buffer_[0];
            if (n <= 0 && errno != EAGAIN && errno != EINTR) break;
        } else if (p.revents & (POLLHUP | POLLERR)) {
            break;
        }
    }
    return stray;
}

}  // namespace cv3
