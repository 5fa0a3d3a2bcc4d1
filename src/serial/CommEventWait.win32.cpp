#include "serial/CommEventWait.h"

#include "serial/CommEventThread.h"

#include <windows.h>

namespace cv3 {

namespace {

constexpr DWORD kResultRecheck = 10;

HANDLE AsHandle(THandle handle) { return reinterpret_cast<HANDLE>(handle); }

// The Win32 event bits of a set of TCommEventType members (the kEv* bits are the Win32 ones).
DWORD CommMask(TCommEventTypes events) {
    static constexpr DWORD kMasks[] = {EV_BREAK, EV_CTS, EV_DSR, EV_ERR, EV_RING, EV_RLSD, EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY};
    DWORD mask = 0;
    for (int event = evBreak; event <= evTxEmpty; ++event)
        if (events & Event(static_cast<TCommEventType>(event))) mask |= kMasks[event];
    return mask;
}

// An overlapped WaitCommEvent on the duplicate, ended early by the wake-up event. Wine may set the
// completion event before it has written the result (or for an earlier wait): the result is then
// looked for every kResultRecheck milliseconds until it is there. Received bytes
// are reported as EV_RXCHAR while any are queued, not only when they arrive: bytes a handler leaves
// queued are reported again at once, as on POSIX.
class OverlappedWaiter final : public TCommEventWaiter {
public:
    OverlappedWaiter(HANDLE duplicate, DWORD mask) : FCommHandle(duplicate), FMask(mask) {}
    ~OverlappedWaiter() override { CloseHandle(FCommHandle); }
    OverlappedWaiter(const OverlappedWaiter&) = delete;
    OverlappedWaiter& operator=(const OverlappedWaiter&) = delete;

    std::uint32_t Wait() override {
        if (FDeviceGone) {
            FWake.WaitFor(std::chrono::milliseconds(-1));
            return 0;
        }
        if ((FMask & EV_RXCHAR) && Queued() > 0) return EV_RXCHAR;
        OVERLAPPED pending{};
        pending.hEvent = AsHandle(FDone.Handle());
        FDone.ResetEvent();
        DWORD events = 0;
        if (!WaitCommEvent(FCommHandle, &events, &pending)) {
            if (GetLastError() != ERROR_IO_PENDING) return Failed(GetLastError());
            const HANDLE both[2] = {AsHandle(FWake.Handle()), pending.hEvent};
            DWORD slice = INFINITE;
            while (!HasOverlappedIoCompleted(&pending)) {
                const DWORD which = WaitForMultipleObjects(2, both, FALSE, slice);
                if (which == WAIT_TIMEOUT) continue;
                if (which != WAIT_OBJECT_0 + 1) {
                    // Woken (or the wait itself failed): the wait owns `pending` until it has ended.
                    DWORD unused = 0;
                    CancelIoEx(FCommHandle, &pending);
                    GetOverlappedResult(FCommHandle, &pending, &unused, TRUE);
                    return 0;
                }
                if (!HasOverlappedIoCompleted(&pending)) {
                    FDone.ResetEvent();
                    slice = kResultRecheck;
                }
            }
            DWORD unused = 0;
            if (!GetOverlappedResult(FCommHandle, &pending, &unused, FALSE)) return Failed(GetLastError());
        }
        return events & FMask;
    }

    void Wake() override { FWake.SetEvent(); }

private:
    DWORD Queued() const {
        // The one call that counts the queue also clears the line's error flags; evError then comes
        // with the flags of what the line reported after this.
        COMSTAT status{};
        DWORD errors = 0;
        return ClearCommError(FCommHandle, &errors, &status) ? status.cbInQue : 0;
    }

    // A wait cut short by a change of the event mask is started again. A device without modem lines
    // (a pseudo-terminal under Wine) refuses a wait that includes their events (ERROR_NOT_SUPPORTED):
    // the wait goes on without them, as the POSIX port goes on when the modem calls are refused.
    // Any other failure means the device is gone (a USB adapter unplugged), reported once.
    std::uint32_t Failed(DWORD error) {
        if (error == ERROR_OPERATION_ABORTED) return 0;
        if (error == ERROR_NOT_SUPPORTED && (FMask & kModemLineEvents)) {
            FMask &= ~kModemLineEvents;
            if (SetCommMask(FCommHandle, FMask)) return 0;
        }
        FDeviceGone = true;
        return kEvDeviceGone;
    }

    const HANDLE FCommHandle;  // the duplicate, owned
    static constexpr DWORD kModemLineEvents = EV_CTS | EV_DSR | EV_RING | EV_RLSD;

    DWORD FMask;
    TSimpleEvent FWake;
    TSimpleEvent FDone;  // completion of the pending wait
    bool FDeviceGone = false;
};

}  // namespace

std::unique_ptr<TCommEventWaiter> CreateCommEventWaiter(THandle commHandle, TCommEventTypes events) {
    HANDLE duplicate = nullptr;
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, AsHandle(commHandle), self, &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS))
        RaiseCommError(kErrorAccessingPort, static_cast<int>(GetLastError()));
    const DWORD mask = CommMask(events);
    try {
        if (!SetCommMask(duplicate, mask)) RaiseCommError(kErrorAccessingPort, static_cast<int>(GetLastError()));
        return std::make_unique<OverlappedWaiter>(duplicate, mask);
    } catch (...) {
        CloseHandle(duplicate);
        throw;
    }
}

void RaiseThreadPriorityOneStep() {
    // A refusal only costs latency.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
}

}  // namespace cv3
