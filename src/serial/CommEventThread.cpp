#include "serial/CommEventThread.h"

#include "serial/CommEventWait.h"

#include <thread>

namespace cv3 {

namespace {

std::atomic<int> g_live{0};

}  // namespace

std::shared_ptr<TCommEventThread> TCommEventThread::Create(THandle commHandle, TCommEventTypes events,
                                                           TSignalEvent onSignal) {
    std::shared_ptr<TCommEventThread> thread(
        new TCommEventThread(Gui(), CreateCommEventWaiter(commHandle, events), std::move(onSignal)));
    ++g_live;
    try {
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

TCommEventThread::TCommEventThread(GuiLoop& loop, std::unique_ptr<TCommEventWaiter> waiter, TSignalEvent onSignal)
    : FLoop(loop), FWaiter(std::move(waiter)), FOnSignal(std::move(onSignal)) {}

TCommEventThread::~TCommEventThread() = default;

int TCommEventThread::LiveCount() { return g_live.load(); }

void TCommEventThread::Terminate() {
    FStop.request_stop();
    FWaiter->Wake();
}

void TCommEventThread::Execute() {
    RaiseThreadPriorityOneStep();
    while (!Terminated()) {
        const std::uint32_t mask = FWaiter->Wait();
        if (mask == 0 || Terminated()) continue;
        FEventMask = mask;
        FLoop.Synchronize([this] { DoOnSignal(); }, FStop.get_token());
    }
}

void TCommEventThread::DoOnSignal() {
    if (!Terminated() && FOnSignal) FOnSignal(*this, FEventMask);
}

}  // namespace cv3
