#include "serial/CommInt.h"

#include "serial/ArbitrarySpeed.h"
#include "serial/DeviceNames.h"
#include "serial/LineSettings.h"
#include "serial/LowLatency.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace cv3 {

namespace {

using Clock = std::chrono::steady_clock;

class LockGuard {
public:
    explicit LockGuard(TCustomComm& comm) : comm_(comm) { comm_.Lock(); }
    ~LockGuard() { comm_.Unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    TCustomComm& comm_;
};

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Arbitrary speeds may come out slightly different from the one asked for: a driver sets the
// nearest its clock divider allows and reports that.
bool CloseEnough(unsigned wanted, unsigned got) {
    return got > 0 && (wanted > got ? wanted - got : got - wanted) * 50 <= wanted;
}

}  // namespace

TCustomComm::TCustomComm() = default;

TCustomComm::~TCustomComm() { Close(); }

void TCustomComm::CheckOpen() const {
    if (Enabled()) RaiseCommError(kPortAlreadyOpen, -1);
}

std::string TCustomComm::DevicePath() const { return cv3::DevicePath(FDeviceName); }

void TCustomComm::Open() {
    CheckOpen();
    CreateHandle();
    FEventThread = TCommEventThread::Create(FHandle, FMonitorEvents,
                                            [this](TCommEventThread& sender, std::uint32_t mask) {
                                                HandleCommEvent(sender, mask);
                                            });
    UpdateCommTimeouts();
    UpdateDataControlBlock();
    // Terminal drivers have queues of their own, fixed size; only a size no driver could take fails.
    if (FReadBufSize <= 0 || FWriteBufSize <= 0) RaiseCommError(kErrorInitializingBuffers, EINVAL);
}

void TCustomComm::CreateHandle() {
    const std::string path = DevicePath();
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
    if (tcgetattr(fd, &FOriginal) != 0) fail(kErrorAccessingPort, errno);
    termios raw = FOriginal;
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) fail(kErrorAccessingPort, errno);
    RequestLowLatency(fd);
    FHandle = fd;
    FOpenedPath = path;
    FDCB = raw;
}

void TCustomComm::Close() {
    if (!Enabled()) return;
    // The thread is not waited for: Close may run inside a handler, while the thread waits for it.
    if (FEventThread) FEventThread->Terminate();
    FEventThread.reset();
    DestroyHandle();
}

void TCustomComm::DestroyHandle() {
    // Done here rather than by the leaving thread, so that a new Open right after Close never races
    // with an old thread restoring the settings.
    DrainOutput();
    // Only what came in is dropped: what went out is the completed exchange's last answer.
    tcflush(FHandle, TCIFLUSH);
    tcsetattr(FHandle, TCSANOW, &FOriginal);
    ioctl(FHandle, TIOCNXCL);
    // The event thread's duplicate shares the lock; release it now, not when the duplicate closes.
    flock(FHandle, LOCK_UN);
    close(FHandle);
    FHandle = -1;
}

void TCustomComm::DrainOutput() {
    // The driver's queue is watched rather than waited on: tcdrain blocks for as long as a line held
    // by flow control keeps its bytes, so it runs only once the driver holds nothing more than the
    // transmitter does, which goes out within a character time. A queue still full at the time-out
    // can never go out and is dropped, so that closing cannot block either. A pseudo-terminal's
    // queue always reads empty; its bytes already wait in the peer's input, where nothing here
    // touches them.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(FWriteTimeout, 0));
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

void TCustomComm::UpdateCommTimeouts() {
    // Reads return at once with what is queued: non-blocking, no minimum count, no inter-byte timer.
    termios t{};
    if (tcgetattr(FHandle, &t) != 0) RaiseCommError(kErrorUpdatingTimeouts, errno);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(FHandle, TCSANOW, &t) != 0) RaiseCommError(kErrorUpdatingTimeouts, errno);
    const int flags = fcntl(FHandle, F_GETFL);
    if (flags < 0 || fcntl(FHandle, F_SETFL, flags | O_NONBLOCK) != 0) RaiseCommError(kErrorUpdatingTimeouts, errno);
}

void TCustomComm::UpdateDataControlBlock() {
    if (!Enabled()) return;
    if (tcgetattr(FHandle, &FDCB) != 0) RaiseCommError(kErrorUpdatingDcb, errno);
    int error = SetSpeed(FDCB, FBaudRate);
    if (error == 0) error = SetFrame(FDCB, FParity, FStopbits, FDatabits);
    if (error != 0) RaiseCommError(kErrorUpdatingDcb, error);
    FDCB.c_cc[VSTART] = FEventChars.XonChar();
    FDCB.c_cc[VSTOP] = FEventChars.XoffChar();
    InitHandshaking(FDCB);
    cv3::SetOptions(FDCB, FOptions);
    if (tcsetattr(FHandle, TCSANOW, &FDCB) != 0) RaiseCommError(kErrorUpdatingDcb, errno);
    // tcsetattr succeeds when any part of the settings was applied; read them back to know.
    termios applied{};
    if (tcgetattr(FHandle, &applied) != 0) RaiseCommError(kErrorUpdatingDcb, errno);
    if (!SameLineSettings(FDCB, applied)) RaiseCommError(kErrorUpdatingDcb, EINVAL);
    FDCB = applied;
    if (NeedsArbitrarySpeed(FBaudRate)) {
        const unsigned speed = BitsPerSecond(FBaudRate);
        if (const int e = SetArbitrarySpeed(FHandle, speed)) RaiseCommError(kErrorUpdatingDcb, e);
        if (!CloseEnough(speed, ArbitrarySpeed(FHandle))) RaiseCommError(kErrorUpdatingDcb, EINVAL);
        tcgetattr(FHandle, &FDCB);
    }
}

void TCustomComm::InitHandshaking(termios& settings) {
    if (const int error = SetHandshaking(settings, FFlowControl)) RaiseCommError(kErrorUpdatingDcb, error);
    if (FFlowControl == fcNone) {
        // DTR and RTS held inactive. A pseudo-terminal has no modem lines and refuses (ENOTTY,
        // EINVAL); there is nothing to hold inactive then.
        int lines = TIOCM_DTR | TIOCM_RTS;
        ioctl(FHandle, TIOCMBIC, &lines);
    }
}

int TCustomComm::Write(const void* buffer, int count) {
    LockGuard lock(*this);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(FWriteTimeout, 0));
    int sent = 0;
    while (sent < count) {
        const ssize_t n = write(FHandle, bytes + sent, static_cast<std::size_t>(count - sent));
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) RaiseCommError(kWriteError, errno);
        // The driver's queue is full (flow control, a slow line): wait for room, not past the time-out.
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return -1;
        pollfd p{FHandle, POLLOUT, 0};
        poll(&p, 1, left);
    }
    return sent;
}

int TCustomComm::Read(void* buffer, int count) {
    LockGuard lock(*this);
    if (count <= 0) return 0;
    ssize_t n;
    do
        n = read(FHandle, buffer, static_cast<std::size_t>(count));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno == EAGAIN) return 0;
        RaiseCommError(kReadError, errno);
    }
    if (FOptions & Option(coNullStrip)) {
        auto* bytes = static_cast<unsigned char*>(buffer);
        n = std::remove(bytes, bytes + n, 0) - bytes;
    }
    return static_cast<int>(n);
}

template <typename T>
void TCustomComm::SetLockedSetting(T& field, const T& value) {
    if (value == field) return;
    CheckOpen();
    field = value;
}

void TCustomComm::SetDeviceName(const std::string& name) { SetLockedSetting(FDeviceName, name); }
void TCustomComm::SetReadBufSize(int size) { SetLockedSetting(FReadBufSize, size); }
void TCustomComm::SetWriteBufSize(int size) { SetLockedSetting(FWriteBufSize, size); }
void TCustomComm::SetMonitorEvents(TCommEventTypes events) { SetLockedSetting(FMonitorEvents, events); }

template <typename T>
void TCustomComm::SetLineSetting(T& field, T value) {
    if (value == field) return;
    field = value;
    UpdateDataControlBlock();
}

void TCustomComm::SetBaudRate(TBaudrate rate) { SetLineSetting(FBaudRate, rate); }
void TCustomComm::SetParity(TParity parity) { SetLineSetting(FParity, parity); }
void TCustomComm::SetStopbits(TStopbits stopbits) { SetLineSetting(FStopbits, stopbits); }
void TCustomComm::SetDatabits(TDatabits databits) { SetLineSetting(FDatabits, databits); }
void TCustomComm::SetOptions(TCommOptions options) { SetLineSetting(FOptions, options); }
void TCustomComm::SetFlowControl(TFlowControl flow) { SetLineSetting(FFlowControl, flow); }

void TCustomComm::HandleCommEvent(TCommEventThread& sender, std::uint32_t eventMask) {
    if (eventMask & kEvDeviceGone) {
        // The path that was opened: a vanished device no longer resolves to it.
        const std::string& path = FOpenedPath;
        const ECommError gone = MakeCommError(
            "The serial device " + FDeviceName + (path == FDeviceName ? "" : " (" + path + ")") + " has gone away", EIO);
        if (!OnDeviceGone) throw gone;
        auto call = OnDeviceGone;
        call(*this, gone);
        return;
    }
    // Linux has no error state to fetch and clear; the count is what is waiting now.
    int count = 0;
    if (ioctl(FHandle, FIONREAD, &count) != 0) count = 0;
    // Handlers are copied before the call and the sender checked after: a handler may Close the port
    // or destroy it, and then nothing of it may be touched again.
    const auto notify = [&](std::uint32_t bit, const TNotifyEvent& handler) {
        if (!sender.Terminated() && (eventMask & bit) && handler) {
            auto call = handler;
            call(*this);
        }
    };
    notify(kEvBreak, OnBreak);
    notify(kEvCts, OnCts);
    notify(kEvDsr, OnDsr);
    if (!sender.Terminated() && (eventMask & kEvErr) && OnError) {
        auto call = OnError;
        call(*this, 0);
    }
    notify(kEvRing, OnRing);
    notify(kEvRlsd, OnRlsd);
    if (!sender.Terminated() && (eventMask & kEvRxChar) && count > 0 && OnRxChar) {
        auto call = OnRxChar;
        call(*this, count);
    }
    notify(kEvRxFlag, OnRxFlag);
    notify(kEvTxEmpty, OnTxEmpty);
}

}  // namespace cv3
