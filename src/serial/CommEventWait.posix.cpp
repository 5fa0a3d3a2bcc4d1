#include "serial/CommEventWait.h"

#include "serial/CommEventThread.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace cv3 {

namespace {

// Polls the duplicate together with a wake-up event. Readable input is reported as EV_RXCHAR,
// level-triggered: bytes a handler leaves queued are reported again at once.
class PollWaiter final : public TCommEventWaiter {
public:
    PollWaiter(int duplicate, TCommEventTypes events)
        : FCommHandle(duplicate), FInput((events & Event(evRxChar)) ? POLLIN : 0) {}
    ~PollWaiter() override { close(FCommHandle); }
    PollWaiter(const PollWaiter&) = delete;
    PollWaiter& operator=(const PollWaiter&) = delete;

    std::uint32_t Wait(std::chrono::milliseconds timeout) override {
        // Without EV_RXCHAR, input is not polled for: it would stay readable and wake the thread for
        // ever.
        pollfd fds[2] = {{static_cast<int>(FWake.Handle()), POLLIN, 0}, {FCommHandle, FInput, 0}};
        const int limit = timeout < std::chrono::milliseconds::zero()
                              ? -1
                              : static_cast<int>(std::min<std::chrono::milliseconds::rep>(timeout.count(), INT_MAX));
        // EINTR, or ENOMEM while the kernel is short of memory: the caller waits again.
        if (poll(fds, FDeviceGone ? 1 : 2, limit) <= 0) return 0;
        if (fds[0].revents & POLLIN) {
            FWake.ResetEvent();
            return 0;
        }
        if (FDeviceGone) return 0;
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            FDeviceGone = true;
            return kEvDeviceGone;
        }
        int count = 0;
        if ((fds[1].revents & POLLIN) && ioctl(FCommHandle, FIONREAD, &count) == 0 && count > 0) return kEvRxChar;
        return 0;
    }

    void Wake() override { FWake.SetEvent(); }
    int GoneError() const override { return EIO; }

private:
    const int FCommHandle;  // the duplicate, owned
    const short FInput;
    TSimpleEvent FWake;
    bool FDeviceGone = false;
};

}  // namespace

std::unique_ptr<TCommEventWaiter> CreateCommEventWaiter(THandle commHandle, TCommEventTypes events) {
    const int duplicate = fcntl(static_cast<int>(commHandle), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) RaiseCommError(kErrorAccessingPort, errno);
    try {
        return std::make_unique<PollWaiter>(duplicate, events);
    } catch (...) {
        close(duplicate);
        throw;
    }
}

void RaiseThreadPriorityOneStep() {
    // Linux keeps a nice value per thread. An unprivileged user may not lower it (EACCES).
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice - 1);
}

}  // namespace cv3
