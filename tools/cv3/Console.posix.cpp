// cv3 and its terminal on POSIX: Ctrl-C (SIGINT), the signals that remove temporary files, and
// whether stderr and stdin are terminals.
#include "Command.h"

#include "toolkit/TemporaryNames.h"

#include <signal.h>
#include <unistd.h>

namespace cv3::cli {

namespace {

volatile sig_atomic_t g_interrupted = 0;
volatile sig_atomic_t g_cooperative = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
    if (g_cooperative) return;
    RemoveTemporaryNames();
    _exit(kExitInterrupted);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    InstallTemporaryCleanup();
    // A write past `ulimit -f` then fails with EFBIG and its usual message instead of killing cv3.
    signal(SIGXFSZ, SIG_IGN);
}

void CatchInterrupts() { g_cooperative = 1; }
bool Interrupted() { return g_interrupted != 0; }

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }
bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }
void SetStdinBinary() {}  // POSIX reads make no difference

}  // namespace cv3::cli
