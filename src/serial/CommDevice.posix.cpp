#include "serial/CommDevice.h"

#include "serial/ArbitrarySpeed.h"
#include "serial/LineSettings.h"
#include "serial/LowLatency.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace cv3 {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Arbitrary speeds may come out slightly different from the one asked for: a driver sets the
// nearest its clock divider allows and reports that.
bool CloseEnough(unsigned wanted, unsigned got) {
    return got > 0 && (wanted > got ? wanted - got : got - wanted) * 50 <= wanted;
}

// A terminal device in raw mode, non-blocking, held with flock and TIOCEXCL.
class TerminalDevice final : public TCommDevice {
public:
    TerminalDevice(int fd, const termios& original, const termios& raw) : FHandle(fd), FDCB(raw), FOriginal(original) {}
    ~TerminalDevice() override {
        if (FHandle >= 0) Close(std::chrono::milliseconds(0));
    }
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    THandle Handle() const override { return FHandle; }

    void SetTimeouts() override {
        // Reads return at once with what is queued: non-blocking, no minimum count, no inter-byte
        // timer.
        termios t{};
        if (tcgetattr(FHandle, &t) != 0) RaiseCommError(kErrorUpdatingTimeouts, errno);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (tcsetattr(FHandle, TCSANOW, &t) != 0) RaiseCommError(kErrorUpdatingTimeouts, errno);
        const int flags = fcntl(FHandle, F_GETFL);
        if (flags < 0 || fcntl(FHandle, F_SETFL, flags | O_NONBLOCK) != 0) RaiseCommError(kErrorUpdatingTimeouts, errno);
    }

    void SetQueues(int readSize, int writeSize) override {
        // Terminal drivers have queues of their own, fixed size; only a size no driver could take
        // fails.
        if (readSize <= 0 || writeSize <= 0) RaiseCommError(kErrorInitializingBuffers, EINVAL);
    }

    void SetLine(const TLineSettings& settings) override;
    int Write(const void* buffer, int count, std::chrono::milliseconds timeout) override;
    int Read(void* buffer, int count, std::chrono::milliseconds timeout) override;

    TCommStatus FetchStatus() override {
        // Terminals have no error state to fetch and clear; the count is what is waiting now.
        int count = 0;
        if (ioctl(FHandle, FIONREAD, &count) != 0) count = 0;
        return {0, count};
    }

    void Close(std::chrono::milliseconds drainLimit) override {
        DrainOutput(drainLimit);
        // Only what came in is dropped: what went out is the completed exchange's last answer.
        tcflush(FHandle, TCIFLUSH);
        tcsetattr(FHandle, TCSANOW, &FOriginal);
        ioctl(FHandle, TIOCNXCL);
        // The event thread's duplicate shares the lock; release it now, not when the duplicate
        // closes.
        flock(FHandle, LOCK_UN);
        close(FHandle);
        FHandle = -1;
    }

private:
    void DrainOutput(std::chrono::milliseconds limit);

    int FHandle;
    termios FDCB;       // as last read from and written to the device
    termios FOriginal;  // as found at open, restored at close
};

void TerminalDevice::SetLine(const TLineSettings& settings) {
    if (tcgetattr(FHandle, &FDCB) != 0) RaiseCommError(kErrorUpdatingDcb, errno);
    int error = SetSpeed(FDCB, settings.baudRate);
    if (error == 0) error = SetFrame(FDCB, settings.parity, settings.stopbits, settings.databits);
    if (error == 0) error = SetHandshaking(FDCB, settings.flowControl);
    if (error != 0) RaiseCommError(kErrorUpdatingDcb, error);
    FDCB.c_cc[VSTART] = settings.xonChar;
    FDCB.c_cc[VSTOP] = settings.xoffChar;
    if (settings.flowControl == fcNone) {
        // DTR and RTS held inactive. A pseudo-terminal has no modem lines and refuses (ENOTTY,
        // EINVAL); there is nothing to hold inactive then.
        int lines = TIOCM_DTR | TIOCM_RTS;
        ioctl(FHandle, TIOCMBIC, &lines);
    }
    SetOptions(FDCB, settings.options);
    if (tcsetattr(FHandle, TCSANOW, &FDCB) != 0) RaiseCommError(kErrorUpdatingDcb, errno);
    // tcsetattr succeeds when any part of the settings was applied; read them back to know.
    termios applied{};
    if (tcgetattr(FHandle, &applied) != 0) RaiseCommError(kErrorUpdatingDcb, errno);
    if (!SameLineSettings(FDCB, applied)) RaiseCommError(kErrorUpdatingDcb, EINVAL);
    FDCB = applied;
    if (NeedsArbitrarySpeed(settings.baudRate)) {
        const unsigned speed = BitsPerSecond(settings.baudRate);
        if (const int e = SetArbitrarySpeed(FHandle, speed)) RaiseCommError(kErrorUpdatingDcb, e);
        if (!CloseEnough(speed, ArbitrarySpeed(FHandle))) RaiseCommError(kErrorUpdatingDcb, EINVAL);
        tcgetattr(FHandle, &FDCB);
    }
}

int TerminalDevice::Write(const void* buffer, int count, std::chrono::milliseconds timeout) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const auto deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    int sent = 0;
    while (sent < count) {
        const ssize_t n = write(FHandle, bytes + sent, static_cast<std::size_t>(count - sent));
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) RaiseCommError(kWriteError, errno);
        // The driver's queue is full (flow control, a slow line): wait for room, not past the
        // time-out.
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return -1;
        pollfd p{FHandle, POLLOUT, 0};
        poll(&p, 1, left);
    }
    return sent;
}

int TerminalDevice::Read(void* buffer, int count, std::chrono::milliseconds) {
    // Non-blocking: the read completes at once, so the time-out never comes into play.
    ssize_t n;
    do
        n = read(FHandle, buffer, static_cast<std::size_t>(count));
    while (n < 0 && errno == EINTR);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EAGAIN) return 0;
    RaiseCommError(kReadError, errno);
}

void TerminalDevice::DrainOutput(std::chrono::milliseconds limit) {
    // The driver's queue is watched rather than waited on: tcdrain blocks for as long as a line held
    // by flow control keeps its bytes, so it runs only once the driver holds nothing more than the
    // transmitter does, which goes out within a character time. A queue still full at the time-out
    // can never go out and is dropped, so that closing cannot block either. A pseudo-terminal's
    // queue always reads empty; its bytes already wait in the peer's input, where nothing here
    // touches them.
    const auto deadline = Clock::now() + std::max(limit, std::chrono::milliseconds(0));
    const auto queued = [this] {
        int count = 0;
        return ioctl(FHandle, TIOCOUTQ, &count) == 0 && count > 0;
    };
    bool held = queued();
    for (; held && Clock::now() < deadline; held = queued())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (held)
        tcflush(FHandle, TCOFLUSH);
    else
        while (tcdrain(FHandle) != 0 && errno == EINTR) {
        }
}

}  // namespace

std::unique_ptr<TCommDevice> OpenCommDevice(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) RaiseCommError(kErrorAccessingPort, errno);
    bool exclusive = false;
    const auto fail = [fd, &exclusive](const char* text, int code) {
        // The exclusive mode belongs to the terminal, not to this descriptor: left set, it would keep
        // everyone else out for as long as any other descriptor of it stays open.
        if (exclusive) ioctl(fd, TIOCNXCL);
        close(fd);
        RaiseCommError(text, code);
    };
    if (!isatty(fd)) fail(kInvalidDeviceHandle, -1);
    // Exclusive use before anything changes: a second opener must leave the first one's line alone.
    // flock keeps out other openers of this system (root included); TIOCEXCL makes the kernel refuse
    // further opens of the terminal to everyone but root.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) fail(kErrorAccessingPort, errno);
    if (ioctl(fd, TIOCEXCL) != 0) fail(kErrorAccessingPort, errno);
    exclusive = true;
    // Raw at once: in the default cooked mode early bytes would be echoed back to the peer, and ETX,
    // the interrupt character, would flush the input queue.
    termios original{};
    if (tcgetattr(fd, &original) != 0) fail(kErrorAccessingPort, errno);
    termios raw = original;
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) fail(kErrorAccessingPort, errno);
    RequestLowLatency(fd);
    try {
        return std::make_unique<TerminalDevice>(fd, original, raw);
    } catch (...) {
        tcsetattr(fd, TCSANOW, &original);
        ioctl(fd, TIOCNXCL);
        close(fd);
        throw;
    }
}

}  // namespace cv3
