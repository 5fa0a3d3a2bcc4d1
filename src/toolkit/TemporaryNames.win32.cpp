// On Windows the ends that a console program can see coming are console events: closing its
// window, logging off and shutting down. Their handler runs on a thread of its own, so it may remove
// the files the usual way; the default handler then ends the process.
#include "toolkit/TemporaryNames.h"

#include <windows.h>

#include <cstdio>

namespace cv3 {
namespace {

BOOL WINAPI RemoveOnClose(DWORD event) {
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        RemoveTemporaryNames();
    return FALSE;  // the next handler, in the end the default one, ends the process
}

}  // namespace

// A listed directory (a private working directory) goes with the files left in it. The console
// handler runs on a thread of its own, so the usual calls are safe there.
void RemoveListedFile(const char* file) noexcept {
    if (DeleteFileA(file)) return;
    const DWORD attributes = GetFileAttributesA(file);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
    WIN32_FIND_DATAA found;
    char pattern[MAX_PATH];
    if (std::snprintf(pattern, sizeof pattern, "%s\\*", file) < static_cast<int>(sizeof pattern)) {
        const HANDLE search = FindFirstFileA(pattern, &found);
        for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found)) {
            char entry[MAX_PATH];
            if (std::snprintf(entry, sizeof entry, "%s\\%s", file, found.cFileName) < static_cast<int>(sizeof entry))
                DeleteFileA(entry);
        }
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }
    RemoveDirectoryA(file);
}

void InstallTemporaryCleanup() { SetConsoleCtrlHandler(RemoveOnClose, TRUE); }

}  // namespace cv3
