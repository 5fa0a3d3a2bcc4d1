// cv3 and its console on Windows: Ctrl-C and Ctrl-Break (SetConsoleCtrlHandler, whose handler runs
// on a thread of its own), the console events that remove temporary files, and whether stderr is a
// console that draws the progress line's escape sequences (virtual terminal processing on).
#include "Command.h"

#include "toolkit/TemporaryNames.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace cv3::cli {

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_cooperative{false};

BOOL WINAPI OnInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    g_interrupted = true;
    if (g_cooperative) return TRUE;
    RemoveTemporaryNames();
    TerminateProcess(GetCurrentProcess(), kExitInterrupted);
    return TRUE;
}

}  // namespace

void InstallInterruptHandler() {
    InstallTemporaryCleanup();
    // Handlers run last-installed first: Ctrl-C is cv3's, the closing events pass on to the cleanup.
    SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

void CatchInterrupts() { g_cooperative = true; }
bool Interrupted() { return g_interrupted; }

bool StderrIsTerminal() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error == INVALID_HANDLE_VALUE || error == nullptr || !GetConsoleMode(error, &mode)) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(error, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool StdinIsTerminal() { return _isatty(_fileno(stdin)) != 0; }
void SetStdinBinary() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace cv3::cli
