#include "serial/CommEventWait.h"

#include "serial/CommEventThread.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace cv3 {

namespace {

HANDLE AsHandle(THandle handle) { return reinterpret_cast<HANDLE>(handle); }

// The Win32 event bits of a set of TCommEventType members (the kEv* bits are the Win32 ones).
DWORD CommMask(TCommEventTypes events) {
    static constexpr DWORD kMasks[] = {EV_BREAK, EV_CTS, EV_DSR, EV_ERR, EV_RING, EV_RLSD, EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY};
    DWORD mask = 0;
    for (int event = evBreak; event <= evTxEmpty; ++event)
        if (events & Event(static_cast<TCommEventType>(event))) mask |= kMasks[event];
    return mask;
}

// An overlapped WaitCommEvent on the duplicate; the wake-up event (reset once it has ended a wait)
// and the time-out end `Wait` early. Received bytes
// are reported as EV_RXCHAR while any are queued, not only when they arrive: bytes a handler leaves
// queued are reported again at once, as on POSIX.
//
// Wine's wait can miss a byte that arrives just as the wait starts, cannot be cancelled, and may set
// the completion event before it has written the result. So a started wait is never abandoned: it
// stays pending from one `Wait` to the next until it completes, and while it is pending the input
// queue is looked at after 1 ms, then after twice as long each time up to kRecheck milliseconds,
// queued bytes being reported as EV_RXCHAR at once and a queue that cannot be read as the device
// gone. Once Wine has missed a byte its wait tends to stay silent, and a lock-step transfer's next
// byte comes within a millisecond of the last: looked for at a fixed interval, each byte would cost
// that interval. An idle line costs a few looks and then one per kRecheck milliseconds. The port's
// close clears the event mask, which ends a pending wait; one that still has not ended when the
// waiter goes keeps its record (a few bytes) for good rather than let the system write into freed
// memory.
//
// Only the input queue tells that the device has gone: a wait that fails proves nothing about it
// (see Pause), and the queue is looked at before every wait starts.
class OverlappedWaiter final : public TCommEventWaiter {
public:
    OverlappedWaiter(HANDLE duplicate, DWORD mask) : FCommHandle(duplicate), FMask(mask) {}
    ~OverlappedWaiter() override {
        if (FPending) {
            SetCommMask(FCommHandle, 0);
            for (DWORD waited = 0; !Completed() && waited < kEndLimit; waited += kRecheck)
                if (WaitForSingleObject(AsHandle(FDone.Handle()), kRecheck) == WAIT_OBJECT_0 && !Completed())
                    FDone.ResetEvent();
            if (Completed()) delete FPending;
        }
        CloseHandle(FCommHandle);
    }
    OverlappedWaiter(const OverlappedWaiter&) = delete;
    OverlappedWaiter& operator=(const OverlappedWaiter&) = delete;

    std::uint32_t Wait(std::chrono::milliseconds timeout) override {
        using Clock = std::chrono::steady_clock;
        const bool forever = timeout < std::chrono::milliseconds::zero();
        const auto deadline = Clock::now() + (forever ? std::chrono::milliseconds::zero() : timeout);
        // What is left of the time-out, at most `slice` milliseconds.
        const auto left = [&](DWORD slice) -> DWORD {
            if (forever) return slice;
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            return rest <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(rest, slice));
        };
        if (FDeviceGone) {
            Rest(forever ? INFINITE : left(INFINITE - 1));
            return 0;
        }
        const auto failed = [&](DWORD error) -> std::uint32_t {
            if (const DWORD pause = Pause(error)) Rest(left(pause));
            return 0;
        };
        if (!FPending) {
            if (const std::uint32_t input = Input()) return input;
            FPending = new PendingWait{};
            FPending->overlapped.hEvent = AsHandle(FDone.Handle());
            FDone.ResetEvent();
            if (!WaitCommEvent(FCommHandle, &FPending->events, &FPending->overlapped)) {
                const DWORD error = GetLastError();
                if (error != ERROR_IO_PENDING) {
                    delete std::exchange(FPending, nullptr);
                    return failed(error);
                }
            }
        }
        const HANDLE both[2] = {AsHandle(FWake.Handle()), AsHandle(FDone.Handle())};
        DWORD recheck = 1;
        while (!Completed()) {
            const DWORD slice = left(recheck);
            recheck = std::min(recheck * 2, kRecheck);
            const DWORD which = WaitForMultipleObjects(2, both, FALSE, slice);
            if (which == WAIT_OBJECT_0) {
                FWake.ResetEvent();
                return 0;
            }
            if (which != WAIT_TIMEOUT && which != WAIT_OBJECT_0 + 1) return 0;  // the wait failed
            if (Completed()) break;
            if (which == WAIT_OBJECT_0 + 1) FDone.ResetEvent();  // the result is not there yet
            if (const std::uint32_t input = Input()) return input;
            if (slice == 0) return 0;  // the time-out has passed
        }
        DWORD unused = 0;
        const BOOL ok = GetOverlappedResult(FCommHandle, &FPending->overlapped, &unused, FALSE);
        const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        const DWORD events = FPending->events;
        delete std::exchange(FPending, nullptr);
        if (!ok) return failed(error);
        FFailures = 0;
        return events & FMask;
    }

    void Wake() override { FWake.SetEvent(); }
    int GoneError() const override { return static_cast<int>(FGoneError); }

private:
    struct PendingWait {
        OVERLAPPED overlapped;
        DWORD events;
    };

    static constexpr DWORD kRecheck = 20;
    static constexpr DWORD kEndLimit = 1000;
    static constexpr DWORD kModemLineEvents = EV_CTS | EV_DSR | EV_RING | EV_RLSD;

    bool Completed() const { return HasOverlappedIoCompleted(&FPending->overlapped); }

    // EV_RXCHAR when input is queued and watched for; kEvDeviceGone when the queue cannot be read
    // (an adapter unplugged; a pseudo-terminal whose other side closed, for which Wine's wait may
    // never end); else 0. The one call that counts the queue also clears the line's error flags;
    // evError then comes with the flags of what the line reported after this.
    std::uint32_t Input() {
        COMSTAT status{};
        DWORD errors = 0;
        if (!ClearCommError(FCommHandle, &errors, &status)) {
            FDeviceGone = true;
            FGoneError = GetLastError();
            return kEvDeviceGone;
        }
        return status.cbInQue > 0 ? FMask & EV_RXCHAR : 0;
    }

    // How long to rest before the next wait starts, after a wait that could not start or ended in
    // failure with `error`. A wait cut short (Wine ends one so when input reaches a pseudo-terminal,
    // and so does a change of the event mask) starts again at once. A device without modem lines (a
    // pseudo-terminal under Wine) refuses a wait that includes their events (ERROR_NOT_SUPPORTED):
    // the wait goes on without them, as the POSIX port goes on when the modem calls are refused.
    // Any other failure is no sign that the device has gone: on a loaded machine Wine has refused a
    // wait (ERROR_INVALID_PARAMETER) started just after the last one ended. The rest, 1 ms at first,
    // doubles while failures follow each other, up to kRecheck, so a wait that keeps failing cannot
    // keep a processor busy.
    DWORD Pause(DWORD error) {
        if (error == ERROR_NOT_SUPPORTED && (FMask & kModemLineEvents)) {
            FMask &= ~kModemLineEvents;
            if (SetCommMask(FCommHandle, FMask)) return 0;
        }
        if (error == ERROR_OPERATION_ABORTED) {
            FFailures = 0;
            return 0;
        }
        const DWORD pause = std::min<DWORD>(DWORD{1} << std::min(FFailures, 5), kRecheck);
        ++FFailures;
        return pause;
    }

    // Waits `milliseconds` unless woken first.
    void Rest(DWORD milliseconds) {
        if (WaitForSingleObject(AsHandle(FWake.Handle()), milliseconds) == WAIT_OBJECT_0) FWake.ResetEvent();
    }

    const HANDLE FCommHandle;  // the duplicate, owned
    DWORD FMask;
    TSimpleEvent FWake;
    TSimpleEvent FDone;              // completion of the pending wait
    PendingWait* FPending = nullptr;  // the started wait until it has completed
    bool FDeviceGone = false;
    DWORD FGoneError = ERROR_SUCCESS;
    int FFailures = 0;  // failed waits since the last that did not fail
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
