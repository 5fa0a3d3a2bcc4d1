// On Windows the ends that a console program can see coming are console events: closing its
// window, logging off and shutting down. Their handler runs on a thread of its own, so it may remove
// the files the usual way; the default handler then ends the process.
#include "toolkit/TemporaryNames.h"

#include <windows.h>

namespace cv3 {
namespace {

BOOL WINAPI RemoveOnClose(DWORD event) {
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        RemoveTemporaryNames();
    return FALSE;  // the next handler, in the end the default one, ends the process
}

}  // namespace

void RemoveListedFile(const char* file) noexcept { DeleteFileA(file); }

void InstallTemporaryCleanup() { SetConsoleCtrlHandler(RemoveOnClose, TRUE); }

}  // namespace cv3
