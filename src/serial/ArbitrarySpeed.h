// Line speeds without a standard terminal constant, through the kernel's arbitrary-speed interface
// (termios2 with BOTHER). Kept apart because the kernel's terminal header clashes with <termios.h>.
#pragma once

namespace cv3 {

// Sets input and output speed of the terminal `fd` to `bitsPerSecond`. Returns 0 or the errno.
int SetArbitrarySpeed(int fd, unsigned bitsPerSecond);

// The output speed the terminal reports in bits per second, or 0 when it cannot be read.
unsigned ArbitrarySpeed(int fd);

}  // namespace cv3
