/*
 * Keeps the serial port's settings, opens and closes its device together with an event thread, and
 * turns event masks into handler calls. Setters either refuse a change while the port is open or
 * store it and send all line settings to the device. Open and Close hold FEventLock, which
 * event-thread delivery also holds around handlers, while Read and Write take the separate
 * critical section. Because a handler may close or destroy the port, the dispatch relies on the
 * sender, not the port, to learn whether it may go on.
 */
#include "serial/CommInt.h"

#include "serial/CommDevice.h"
#include "serial/DeviceNames.h"
#include "toolkit/GuiThreadCheck.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace cv3 {

namespace {

// Holds the port's critical section for a scope, so that Read and Write release it when the device
// call throws.
class LockGuard {
public:
    explicit LockGuard(TCustomComm& comm) : comm_(comm) { comm_.Lock(); }
    ~LockGuard() { comm_.Unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    TCustomComm& comm_;
};

// The port whose handler this thread is running with EventThread delivery, if any.
thread_local const TCustomComm* t_delivering = nullptr;

// Marks this thread as running a handler of the given port, which lets ExpectOwnerThread accept
// calls from it. The previous mark is restored at the end, so nested scopes work, and the
// destructor does not touch the port, which the handler may have destroyed.
class Delivering {
public:
    explicit Delivering(const TCustomComm& comm) : previous_(t_delivering) { t_delivering = &comm; }
    ~Delivering() { t_delivering = previous_; }
    Delivering(const Delivering&) = delete;
    Delivering& operator=(const Delivering&) = delete;

private:
    const TCustomComm* previous_;
};

}  // namespace

TCustomComm::TCustomComm() = default;

TCustomComm::~TCustomComm() { Close(); }

void TCustomComm::CheckOpen() const {
    if (Enabled()) RaiseCommError(kPortAlreadyOpen, -1);
}

// The qualifier selects the free function; a plain DevicePath would find this member.
std::string TCustomComm::DevicePath() const { return cv3::DevicePath(FDeviceName); }

THandle TCustomComm::Handle() const { return FDevice ? FDevice->Handle() : kInvalidHandle; }

void TCustomComm::Open() {
    ExpectGuiThread("TComm::Open");
    // A handler on the event thread starts only once the port is set up.
    std::lock_guard lock(*FEventLock);
    // Must precede CreateHandle, which would otherwise replace the device of a port already open.
    CheckOpen();
    CreateHandle();
    std::optional<TCommEventThread::TDirect> direct;
    // WaitLimit is looked up at each call, so it may be assigned after Open. The bare this is good
    // because the thread calls the lambda only under FEventLock and while not terminated.
    if (FDelivery == TCommDelivery::EventThread)
        direct = TCommEventThread::TDirect{FEventLock, [this] { return WaitLimit ? WaitLimit() : kWaitForever; }};
    // When this throws, FDevice is already set and FEventThread is still null; the port then
    // counts as open, and Close copes with the missing thread.
    FEventThread = TCommEventThread::Create(
        FDevice->Handle(), FMonitorEvents,
        [this](TCommEventThread& sender, std::uint32_t mask) { HandleCommEvent(sender, mask); }, std::move(direct));
    UpdateCommTimeouts();
    UpdateDataControlBlock();
    FDevice->SetQueues(FReadBufSize, FWriteBufSize);
}

void TCustomComm::CreateHandle() {
    const std::string path = DevicePath();
    FDevice = OpenCommDevice(path);
    FOpenedPath = path;
}

void TCustomComm::Close() {
    // The lock is recursive, so a handler on the event thread, which already holds it, can close
    // the port here.
    std::lock_guard lock(*FEventLock);
    if (!Enabled()) return;
    ExpectOwnerThread("TComm::Close");
    // The thread is not waited for: Close may run inside a handler, while the thread waits for it.
    if (FEventThread) FEventThread->Terminate();
    // Drops only the port's reference; the running thread holds its own until it leaves.
    FEventThread.reset();
    DestroyHandle();
}

void TCustomComm::DestroyHandle() {
    // Done here rather than by the leaving thread, so that a new Open right after Close never races
    // with an old thread restoring the settings.
    FDevice->Close(FWriteTimeout);
    // From here Enabled is false, which makes a second Close return early.
    FDevice.reset();
}

void TCustomComm::UpdateCommTimeouts() { FDevice->SetTimeouts(); }

TLineSettings TCustomComm::LineSettings() const {
    TLineSettings settings;
    settings.baudRate = FBaudRate;
    settings.parity = FParity;
    settings.stopbits = FStopbits;
    settings.databits = FDatabits;
    settings.flowControl = FFlowControl;
    settings.options = FOptions;
    settings.xonChar = FEventChars.XonChar();
    settings.xoffChar = FEventChars.XoffChar();
    settings.errorChar = FEventChars.ErrorChar();
    settings.eofChar = FEventChars.EofChar();
    settings.evtChar = FEventChars.EvtChar();
    // With the default buffer of 4096 both thresholds are 1024.
    settings.xonLimit = settings.xoffLimit = FReadBufSize / 4;
    return settings;
}

void TCustomComm::UpdateDataControlBlock() {
    // While closed, the setters only store their values; Open calls this to apply them all.
    if (Enabled()) FDevice->SetLine(LineSettings());
}

int TCustomComm::Write(const void* buffer, int count) {
    ExpectOwnerThread("TComm::Write");
    LockGuard lock(*this);
    // Checked inside the lock, just before the device is used.
    if (!Enabled()) RaiseCommError(kWriteError, EBADF);
    return FDevice->Write(buffer, count, FWriteTimeout);
}

int TCustomComm::Read(void* buffer, int count) {
    ExpectOwnerThread("TComm::Read");
    LockGuard lock(*this);
    // Comes before the open check, so a request for no bytes returns 0 even on a closed port.
    if (count <= 0) return 0;
    if (!Enabled()) RaiseCommError(kReadError, EBADF);
    int n = FDevice->Read(buffer, count, FReadTimeout);
    if (n > 0 && (FOptions & Option(coNullStrip))) {
        auto* bytes = static_cast<unsigned char*>(buffer);
        // Closes the gaps left by zero bytes and counts the rest: 41 00 42 00 becomes 41 42 and n
        // falls from 4 to 2. A read of zeros alone gives 0, the same as an empty queue.
        n = static_cast<int>(std::remove(bytes, bytes + n, 0) - bytes);
    }
    return n;
}

template <typename T>
void TCustomComm::SetLockedSetting(T& field, const T& value) {
    // Setting the present value again is accepted even while the port is open.
    if (value == field) return;
    CheckOpen();
    field = value;
}

void TCustomComm::ExpectOwnerThread(const char* call) const {
    // The mark is per port: a handler of another port on its event thread does not pass here and
    // gets the GUI thread check.
    if (t_delivering != this) ExpectGuiThread(call);
}

void TCustomComm::Rewait() {
    if (FEventThread) FEventThread->Rewait();
}

void TCustomComm::SetDelivery(TCommDelivery delivery) { SetLockedSetting(FDelivery, delivery); }
void TCustomComm::SetDeviceName(const std::string& name) { SetLockedSetting(FDeviceName, name); }
void TCustomComm::SetReadBufSize(int size) { SetLockedSetting(FReadBufSize, size); }
void TCustomComm::SetWriteBufSize(int size) { SetLockedSetting(FWriteBufSize, size); }
void TCustomComm::SetMonitorEvents(TCommEventTypes events) { SetLockedSetting(FMonitorEvents, events); }

template <typename T>
void TCustomComm::SetLineSetting(T& field, T value) {
    if (value == field) return;
    // Stored before the update, which builds the line settings from the fields.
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
    std::optional<Delivering> delivering;
    // Lives until this method returns or throws, so it covers every handler called below.
    if (FDelivery == TCommDelivery::EventThread) delivering.emplace(*this);
    if (eventMask == 0) {
        if (OnIdle) {
            auto call = OnIdle;
            call(*this);
        }
        return;
    }
    if (eventMask & kEvDeviceGone) {
        // The path that was opened: a vanished device no longer resolves to it.
        const std::string& path = FOpenedPath;
        const ECommError gone = MakeCommError(
            "The serial device " + FDeviceName + (path == FDeviceName ? "" : " (" + path + ")") + " has gone away", sender.DeviceGoneError());
        // With event-thread delivery ExecuteDirect catches this and rethrows it on the GUI thread;
        // otherwise it is thrown there already.
        if (!OnDeviceGone) throw gone;
        auto call = OnDeviceGone;
        call(*this, gone);
        return;
    }
    // Fetched once, before any handler runs, so OnError and OnRxChar get the values from this
    // moment even if an earlier handler has read input.
    const TCommStatus status = FDevice ? FDevice->FetchStatus() : TCommStatus{};
    // Handlers are copied before the call and the sender checked after: a handler may Close the port
    // or destroy it, and then nothing of it may be touched again.
    const auto notify = [&](std::uint32_t bit, const TNotifyEvent& handler) {
        // The sender is tested first: once it is terminated, the handler reference may point into
        // a destroyed port. A mask of 0x0009 calls OnCts and later OnRxChar, in the order of the
        // calls below, not of the bits.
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
        call(*this, status.errors);
    }
    notify(kEvRing, OnRing);
    notify(kEvRlsd, OnRlsd);
    // Input may have been read between the report and this call, so an empty queue calls no
    // handler.
    if (!sender.Terminated() && (eventMask & kEvRxChar) && status.queued > 0 && OnRxChar) {
        auto call = OnRxChar;
        call(*this, status.queued);
    }
    notify(kEvRxFlag, OnRxFlag);
    notify(kEvTxEmpty, OnTxEmpty);
}

}  // namespace cv3
