/*
 * A Windows host that shows the library's windows and has a second thread act as the user: it finds
 * the window by its caption and text (EnumWindows, FindWindowEx), prints what it reads, and closes
 * the window as a person would. The main thread makes one export call and prints its result and
 * CV3GetLastError() afterwards.
 *
 *   window-host LIBRARY about              the about box: its client size and place, then its close box
 *   window-host LIBRARY corrupt IN OUT     TnfToTDF on a list with a wrong header: the error box's
 *                                          caption, text and button, then that button
 *   window-host - about                    no call: only the user, for the about box of another
 *                                          process (cv3 about --gui)
 */
#include "CV3Dll.h"

#include "HostLibrary.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

typedef int32_t (*AboutFunction)(void);
typedef void (*TnfToTdfFunction)(const char*, const char*, unsigned char, unsigned char, unsigned char, uint32_t);
typedef const char* (*LastErrorFunction)(void);

struct Search {
    const char* caption;
    const char* text; /* a static child's text, or NULL */
    HWND found;
};

static BOOL CALLBACK Consider(HWND window, LPARAM data) {
    struct Search* search = (struct Search*)data;
    char caption[64];
    if (!IsWindowVisible(window) || GetWindowTextA(window, caption, sizeof caption) == 0) return TRUE;
    if (strcmp(caption, search->caption) != 0) return TRUE;
    if (search->text != NULL && FindWindowExA(window, NULL, "Static", search->text) == NULL) return TRUE;
    search->found = window;
    return FALSE;
}

/* The visible top-level window with `caption` (and a static child reading `text`), waited for up
 * to ten seconds. */
static HWND WaitForWindow(const char* caption, const char* text) {
    struct Search search = {caption, text, NULL};
    for (int i = 0; i < 1000 && search.found == NULL; ++i) {
        EnumWindows(Consider, (LPARAM)&search);
        if (search.found == NULL) Sleep(10);
    }
    return search.found;
}

static DWORD WINAPI CloseAbout(LPVOID unused) {
    (void)unused;
    HWND box = WaitForWindow("CV3 DLL", NULL);
    if (box == NULL) {
        printf("user: no about box\n");
        return 1;
    }
    RECT client, frame;
    GetClientRect(box, &client);
    GetWindowRect(box, &frame);
    LONG style = GetWindowLongA(box, GWL_STYLE);
    printf("user: about box %ldx%ld at %ld,%ld, close box %s, minimise %s\n", client.right, client.bottom, frame.left,
           frame.top, (style & WS_SYSMENU) ? "yes" : "no", (style & WS_MINIMIZEBOX) ? "yes" : "no");
    fflush(stdout);
    PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

static DWORD WINAPI AnswerCorrupt(LPVOID unused) {
    (void)unused;
    HWND box = WaitForWindow("Error", "Corrupt data table..");
    if (box == NULL) {
        printf("user: no error box\n");
        return 1;
    }
    HWND button = FindWindowExA(box, NULL, "Button", NULL);
    char text[64] = "", label[16] = "";
    GetWindowTextA(FindWindowExA(box, NULL, "Static", "Corrupt data table.."), text, sizeof text);
    GetWindowTextA(button, label, sizeof label);
    printf("user: Error box \"%s\", button \"%s\", another button %s\n", text, label,
           FindWindowExA(box, button, "Button", NULL) ? "yes" : "no");
    fflush(stdout);
    PostMessageA(button, BM_CLICK, 0, 0);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (strcmp(argv[1], "-") == 0 && argc == 3 && strcmp(argv[2], "about") == 0) return (int)CloseAbout(NULL);
    if (!HostOpen(argv[1])) return 3;
    LastErrorFunction lastError = (LastErrorFunction)HostSymbol("CV3GetLastError");
    HANDLE user = NULL;
    if (strcmp(argv[2], "about") == 0 && argc == 3) {
        AboutFunction about = (AboutFunction)HostSymbol("TAVAbout");
        user = CreateThread(NULL, 0, CloseAbout, NULL, 0, NULL);
        int result = (int)about();
        WaitForSingleObject(user, INFINITE);
        printf("TAVAbout: %d\n", result);
    } else if (strcmp(argv[2], "corrupt") == 0 && argc == 5) {
        TnfToTdfFunction convert = (TnfToTdfFunction)HostSymbol("TnfToTDF");
        user = CreateThread(NULL, 0, AnswerCorrupt, NULL, 0, NULL);
        convert(argv[3], argv[4], 0, 0, 0, 0);
        WaitForSingleObject(user, INFINITE);
        printf("TnfToTDF: -\n");
    } else {
        return 2;
    }
    printf("%s\n", lastError());
    CloseHandle(user);
    return 0;
}
