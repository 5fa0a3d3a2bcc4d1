/*
 * Runs a detached thread that turns the waiter's event masks into calls of the owner's signal
 * function. Without a TDirect, each nonzero mask is handed to the GUI loop; with one, the function
 * runs on this thread under the shared lock, and empty masks are passed on too. The stop source
 * ties both sides together: Terminate sets it and the loops test it around each wait.
 */
#include "serial/CommEventThread.h"

#include "serial/CommEventWait.h"

#include <exception>
#include <thread>

namespace cv3 {

namespace {

std::atomic<int> g_live{0};

}  // namespace

std::shared_ptr<TCommEventThread> TCommEventThread::Create(THandle commHandle, TCommEventTypes events,
                                                           TSignalEvent onSignal, std::optional<TDirect> direct) {
    std::shared_ptr<TCommEventThread> thread(new TCommEventThread(Gui(), CreateCommEventWaiter(commHandle, events),
                                                                  std::move(onSignal), std::move(direct)));
    // Counted before the thread starts, because a short-lived thread could otherwise decrement
    // first; the catch block undoes it when no thread could be started.
    ++g_live;
    try {
        // The thread's own reference keeps the object alive after the owner drops its one. It is
        // released before the count falls, so a thread no longer counted holds no object.
        std::thread([self = thread]() mutable {
            self->Execute();
            self.reset();
            --g_live;
        }).detach();
    } catch (...) {
        --g_live;
        throw;
    }
    return thread;
}

TCommEventThread::TCommEventThread(GuiLoop& loop, std::unique_ptr<TCommEventWaiter> waiter, TSignalEvent onSignal,
                                   std::optional<TDirect> direct)
    : FLoop(loop), FWaiter(std::move(waiter)), FOnSignal(std::move(onSignal)), FDirect(std::move(direct)) {}

TCommEventThread::~TCommEventThread() = default;

int TCommEventThread::LiveCount() { return g_live.load(); }

void TCommEventThread::Terminate() {
    // The stop is requested before the wake-up, or the woken loop could find no stop and wait
    // again.
    FStop.request_stop();
    FWaiter->Wake();
}

void TCommEventThread::Rewait() { FWaiter->Wake(); }

int TCommEventThread::DeviceGoneError() const { return FWaiter->GoneError(); }

void TCommEventThread::Execute() {
    RaiseThreadPriorityOneStep();
    if (FDirect) return ExecuteDirect(*FDirect);
    while (!Terminated()) {
        const std::uint32_t mask = FWaiter->Wait(kWaitForever);
        if (mask == 0 || Terminated()) continue;
        FEventMask = mask;
        FLoop.Synchronize([this] { DoOnSignal(); }, FStop.get_token());
    }
}

void TCommEventThread::ExecuteDirect(const TDirect& direct) {
    std::chrono::milliseconds limit = kWaitForever;
    // Runs `report` and asks for the next limit, under the lock and only while the owner has not
    // terminated the thread: then the port and its owner are still there.
    const auto underLock = [&](auto&& report) {
        std::exception_ptr error;
        {
            std::lock_guard lock(*direct.lock);
            // The stop may have come while this thread waited for the lock, and the port that the
            // callbacks point to may be gone by now.
            if (Terminated()) return;
            try {
                report();
                // Tested again because the report itself may have closed the port, and waitLimit
                // would then call into it.
                limit = !Terminated() && direct.waitLimit ? direct.waitLimit() : kWaitForever;
            } catch (...) {
                error = std::current_exception();
            }
        }
        // Outside the lock: the GUI thread may be waiting for it.
        if (error) FLoop.Synchronize([&] { std::rethrow_exception(error); }, FStop.get_token());
    };
    // An empty report, just to get the limit for the first wait.
    underLock([] {});
    while (!Terminated()) {
        const std::uint32_t mask = FWaiter->Wait(limit);
        underLock([&] { FOnSignal(*this, mask); });
    }
}

void TCommEventThread::DoOnSignal() {
    if (!Terminated() && FOnSignal) FOnSignal(*this, FEventMask);
}

}  // namespace cv3
