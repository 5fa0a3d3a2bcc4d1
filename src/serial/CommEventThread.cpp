#include "serial/CommEventThread.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace cv3 {

namespace {

std::atomic<int> g_live{0};

void RaisePriorityOneStep() {
    // Linux keeps a nice value per thread. An unprivileged user may not lower it (EACCES): the thread
    // then runs at normal priority, which only costs latency.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice - 1);
}

}  // namespace

std::shared_ptr<TCommEventThread> TCommEventThread::Create(int commHandle, TCommEventTypes events,
                                                           TSignalEvent onSignal) {
    const int duplicate = fcntl(commHandle, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) RaiseCommError(kErrorAccessingPort, errno);
    std::shared_ptr<TCommEventThread> thread;
    try {
        thread.reset(new TCommEventThread(Gui(), duplicate, events, std::move(onSignal)));
    } catch (...) {
        close(duplicate);
        throw;
    }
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

TCommEventThread::TCommEventThread(GuiLoop& loop, int commHandle, TCommEventTypes events, TSignalEvent onSignal)
    : FLoop(loop), FCommHandle(commHandle), FEvents(events), FOnSignal(std::move(onSignal)) {}

TCommEventThread::~TCommEventThread() { close(FCommHandle); }

int TCommEventThread::LiveCount() { return g_live.load(); }

void TCommEventThread::Terminate() {
    FStop.request_stop();
    FEvent.SetEvent();
}

void TCommEventThread::Execute() {
    RaisePriorityOneStep();
    // Without EV_RXCHAR, input is not polled for: it would stay readable and wake the thread for ever.
    const short input = (FEvents & Event(evRxChar)) ? POLLIN : 0;
    bool deviceGone = false;
    while (!Terminated()) {
        pollfd fds[2] = {{FEvent.Handle(), POLLIN, 0}, {FCommHandle, input, 0}};
        // EINTR, or ENOMEM while the kernel is short of memory: wait again.
        if (poll(fds, deviceGone ? 1 : 2, -1) < 0 || Terminated()) continue;
        if (deviceGone) continue;
        std::uint32_t mask = 0;
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            deviceGone = true;
            mask = kEvDeviceGone;
        } else if (fds[1].revents & POLLIN) {
            int count = 0;
            if (ioctl(FCommHandle, FIONREAD, &count) == 0 && count > 0) mask = kEvRxChar;
        }
        if (mask == 0) continue;
        FEventMask = mask;
        FLoop.Synchronize([this] { DoOnSignal(); }, FStop.get_token());
    }
}

void TCommEventThread::DoOnSignal() {
    if (!Terminated() && FOnSignal) FOnSignal(*this, FEventMask);
}

}  // namespace cv3
