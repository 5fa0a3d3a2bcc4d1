/* A pseudo-terminal in raw mode whose controlling side sends back every byte it receives, for the
 * Windows port's tests under Wine. Prints the terminal's path, then echoes until it is ended; it
 * keeps the terminal's own side open, so that the port may close and open again meanwhile. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        perror("echo-terminal: no pseudo-terminal");
        return 1;
    }
    const char* path = ptsname(master);
    const int terminal = path ? open(path, O_RDWR | O_NOCTTY) : -1;
    struct termios raw;
    if (terminal < 0 || tcgetattr(terminal, &raw) != 0) {
        perror("echo-terminal: cannot open its terminal");
        return 1;
    }
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);
    printf("%s\n", path);
    fflush(stdout);
    unsigned char buffer[256];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0 || write(master, buffer, (size_t)n) != n) return 0;
    }
}
