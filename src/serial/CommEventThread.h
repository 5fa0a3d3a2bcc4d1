// The serial port's event thread: waits for line events and hands each one to the GUI thread.
//
// It waits through a TCommEventWaiter (CommEventWait.h, the platform side) on its own copy of the
// device handle, so `Terminate` wakes it at once and a handle reused after the port closed is never
// touched. Input is reported as EV_RXCHAR, level-triggered: bytes a handler leaves queued are
// reported again at once. A hang-up or error on the device (adapter unplugged, peer closed) is
// reported once as kEvDeviceGone, after which the thread only waits for `Terminate`. Each report runs `OnSignal` on the GUI thread through
// `Gui().Synchronize`, and the thread waits for it to return before it polls again.
//
// Thread-safety: `Create` and `Terminate` are called on the GUI thread; the loop installed when
// `Create` is called is the one the thread hands its events to. After `Terminate` no
// `OnSignal` call starts, and a hand-over still queued is dropped. The object lives while the thread
// runs and as long as its owner keeps a reference; the handle's copy is closed when it goes.
#pragma once

#include "serial/CommObjs.h"
#include "serial/CommTypes.h"
#include "toolkit/GuiLoop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

namespace cv3 {

class TCommEventWaiter;

// Event bits as reported in an event mask, by TCommEventType.
inline constexpr std::uint32_t kEvRxChar = 0x0001, kEvRxFlag = 0x0002, kEvTxEmpty = 0x0004, kEvCts = 0x0008,
                               kEvDsr = 0x0010, kEvRlsd = 0x0020, kEvBreak = 0x0040, kEvErr = 0x0080,
                               kEvRing = 0x0100;
// Not a line event: the device has gone away.
inline constexpr std::uint32_t kEvDeviceGone = 0x8000;

class TCommEventThread {
public:
    using TSignalEvent = std::function<void(TCommEventThread& sender, std::uint32_t eventMask)>;

    // Starts the thread on a copy of `commHandle`, waiting for `events`. Raises ECommError
    // ("Error accessing Communication port..") when the handle cannot be copied.
    static std::shared_ptr<TCommEventThread> Create(THandle commHandle, TCommEventTypes events, TSignalEvent onSignal);
    ~TCommEventThread();
    TCommEventThread(const TCommEventThread&) = delete;
    TCommEventThread& operator=(const TCommEventThread&) = delete;

    void Terminate();
    bool Terminated() const { return FStop.stop_requested(); }

    // The number of event threads that have not yet left, over the whole process.
    static int LiveCount();

private:
    TCommEventThread(GuiLoop& loop, std::unique_ptr<TCommEventWaiter> waiter, TSignalEvent onSignal);
    void Execute();
    void DoOnSignal();

    GuiLoop& FLoop;
    const std::unique_ptr<TCommEventWaiter> FWaiter;
    std::uint32_t FEventMask = 0;
    TSignalEvent FOnSignal;
    std::stop_source FStop;
};

}  // namespace cv3
