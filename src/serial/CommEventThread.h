// The serial port's event thread: waits for line events and hands each one to its port.
//
// It waits through a TCommEventWaiter (CommEventWait.h, the platform side) on its own copy of the
// device handle, so `Terminate` wakes it at once and a handle reused after the port closed is never
// touched. Input is reported as EV_RXCHAR, level-triggered: bytes a handler leaves queued are
// reported again at once. A hang-up or error on the device (adapter unplugged, peer closed) is
// reported once as kEvDeviceGone, after which the thread only waits for `Terminate`.
//
// Two ways to deliver a report (`TCommDelivery`):
// - GuiThread: `OnSignal` runs on the GUI thread through `Gui().Synchronize`, and the thread waits
//   for it to return before it polls again.
// - EventThread: `OnSignal` runs on the thread itself, where the byte arrives, under the lock it
//   is given, which the port's owner takes for everything it does with the port from other
//   threads. Before each wait the thread asks `WaitLimit` (under the lock) how long the wait may
//   last; a wait that ends without an event (its limit ran out, or `Rewait`) is reported with an
//   empty mask. An exception escaping `OnSignal` is handed to the GUI thread, outside the lock,
//   and shown there (GuiLoop.h).
//
// Thread-safety: `Create` is called on the GUI thread; the loop installed then is the one the
// thread hands its reports and errors to. `Terminate` and `Rewait` may be called from any thread (with
// EventThread delivery: under the lock). After `Terminate` no `OnSignal` call starts, and a GUI
// hand-over still queued is dropped. The object lives while the thread runs and as long as its owner
// keeps a reference; the handle's copy is closed when it goes.
#pragma once

#include "serial/CommObjs.h"
#include "serial/CommTypes.h"
#include "toolkit/GuiLoop.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace cv3 {

class TCommEventWaiter;

// Event bits as reported in an event mask, by TCommEventType.
inline constexpr std::uint32_t kEvRxChar = 0x0001, kEvRxFlag = 0x0002, kEvTxEmpty = 0x0004, kEvCts = 0x0008,
                               kEvDsr = 0x0010, kEvRlsd = 0x0020, kEvBreak = 0x0040, kEvErr = 0x0080,
                               kEvRing = 0x0100;
// Not a line event: the device has gone away.
inline constexpr std::uint32_t kEvDeviceGone = 0x8000;

// A wait limit that never runs out.
inline constexpr std::chrono::milliseconds kWaitForever{-1};

enum class TCommDelivery { GuiThread, EventThread };

class TCommEventThread {
public:
    using TSignalEvent = std::function<void(TCommEventThread& sender, std::uint32_t eventMask)>;
    using TWaitLimit = std::function<std::chrono::milliseconds()>;

    // The lock and the wait limit of EventThread delivery.
    struct TDirect {
        std::shared_ptr<std::recursive_mutex> lock;
        TWaitLimit waitLimit;  // null: no limit
    };

    // Starts the thread on a copy of `commHandle`, waiting for `events`, delivering to the GUI
    // thread; or, with `direct`, on the thread itself. Raises ECommError ("Error accessing
    // Communication port..") when the handle cannot be copied.
    static std::shared_ptr<TCommEventThread> Create(THandle commHandle, TCommEventTypes events, TSignalEvent onSignal,
                                                    std::optional<TDirect> direct = std::nullopt);
    ~TCommEventThread();
    TCommEventThread(const TCommEventThread&) = delete;
    TCommEventThread& operator=(const TCommEventThread&) = delete;

    void Terminate();
    bool Terminated() const { return FStop.stop_requested(); }
    // EventThread delivery: the wait in progress ends at once and the next one asks WaitLimit again.
    void Rewait();

    // The system's error code for a kEvDeviceGone report, read while handling it.
    int DeviceGoneError() const;

    // The number of event threads that have not yet left, over the whole process.
    static int LiveCount();

private:
    TCommEventThread(GuiLoop& loop, std::unique_ptr<TCommEventWaiter> waiter, TSignalEvent onSignal,
                     std::optional<TDirect> direct);
    void Execute();
    void ExecuteDirect(const TDirect& direct);
    void DoOnSignal();

    GuiLoop& FLoop;
    const std::unique_ptr<TCommEventWaiter> FWaiter;
    std::uint32_t FEventMask = 0;
    TSignalEvent FOnSignal;
    const std::optional<TDirect> FDirect;
    std::stop_source FStop;
};

}  // namespace cv3
