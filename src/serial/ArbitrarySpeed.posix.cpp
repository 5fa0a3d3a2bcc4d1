/*
 * Reads and writes the line speed as a plain number through the termios2 ioctls.
 */
#include "serial/ArbitrarySpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace cv3 {

int SetArbitrarySpeed(int fd, unsigned bitsPerSecond) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return errno;
    // Input speed has its own bits, IBSHIFT higher; a stale code there would override c_ispeed.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = bitsPerSecond;
    t.c_ospeed = bitsPerSecond;
    return ioctl(fd, TCSETS2, &t) == 0 ? 0 : errno;
}

unsigned ArbitrarySpeed(int fd) {
    termios2 t{};
    return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}

}  // namespace cv3
