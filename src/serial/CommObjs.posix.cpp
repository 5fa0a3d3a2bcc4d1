#include "serial/CommObjs.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace cv3 {

namespace {

int CreateEventFd() {
    // Non-blocking, so that ResetEvent on a clear event returns at once.
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    return fd;
}

}  // namespace

THandleObject::~THandleObject() {
    if (FHandle >= 0) close(static_cast<int>(FHandle));
}

TEvent::TEvent() : THandleObject(CreateEventFd()) {}

TEventWaitResult TEvent::WaitFor(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int left = -1;
        if (timeout.count() >= 0) {
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            left = rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
        }
        pollfd p{static_cast<int>(FHandle), POLLIN, 0};
        const int n = poll(&p, 1, left);
        if (n > 0) return (p.revents & POLLIN) ? wrSignaled : wrError;
        if (n == 0) return wrTimeout;
        if (errno != EINTR) {
            FError = errno;
            return wrError;
        }
    }
}

void TEvent::SetEvent() {
    const std::uint64_t one = 1;
    // The counter only grows, and it is set while it is above 0; a write fails only at its maximum.
    [[maybe_unused]] const ssize_t written = write(static_cast<int>(FHandle), &one, sizeof one);
}

void TEvent::ResetEvent() {
    std::uint64_t count;
    // EAGAIN: the event was already clear.
    [[maybe_unused]] const ssize_t got = read(static_cast<int>(FHandle), &count, sizeof count);
}

}  // namespace cv3
