#include "serial/LowLatency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace cv3 {

void RequestLowLatency(int fd) {
    serial_struct info{};
    // A pseudo-terminal and some adapters have no serial settings (ENOTTY, EINVAL), and a driver may
    // refuse the change (EPERM); the line works without the flag, only with more delay.
    if (ioctl(fd, TIOCGSERIAL, &info) != 0) return;
    if (info.flags & ASYNC_LOW_LATENCY) return;
    info.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &info);
}

}  // namespace cv3
