/*
 * A Windows host that shows the library's windows and has a second thread act as the user: it finds
 * the window by its caption and text (EnumWindows, FindWindowEx), prints what it reads, and closes
 * the window as a person would. The main thread makes one export call and prints its result and
 * CV3GetLastError() afterwards.
 *
 *   window-host LIBRARY about              the about box: its client size and place, then its close box
 *   window-host LIBRARY corrupt IN OUT     TnfToTDF on a list with a wrong header: the error box's
 *                                          caption, text and button, then that button
 *   window-host LIBRARY download PORT SPEED FILE
 *                                          DownloadData: the user sees its window and waits for it to
 *                                          close by itself
 *   window-host LIBRARY cancel-upload PORT SPEED FILE
 *                                          UploadData: the user presses Cancel once the block counter
 *                                          has reached [2/98]
 *   window-host - about                    no call: only the user, for the about box of another
 *                                          process (cv3 about --gui)
 *
 * The user never leaves a window open: one that does not do what it should within its deadline is
 * reported and then cancelled, so the export returns.
 */
#include "CV3Dll.h"

#include "HostLibrary.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int32_t (*AboutFunction)(void);
typedef void (*TnfToTdfFunction)(const char*, const char*, unsigned char, unsigned char, unsigned char, uint32_t);
typedef int32_t (*TransferFunction)(unsigned char, unsigned char, const char*);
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
 * to ten seconds; NULL, said on stdout, when there is none. */
static HWND WaitForWindow(const char* caption, const char* text) {
    struct Search search = {caption, text, NULL};
    for (int i = 0; i < 1000 && search.found == NULL; ++i) {
        EnumWindows(Consider, (LPARAM)&search);
        if (search.found == NULL) Sleep(10);
    }
    if (search.found == NULL) printf("user: no window \"%s\"\n", caption);
    return search.found;
}

/* 1 once `window` is gone (destroyed or hidden), waited for up to `seconds`; else 0. */
static int WaitForClose(HWND window, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (!IsWindow(window) || !IsWindowVisible(window)) return 1;
        Sleep(10);
    }
    return 0;
}

static void PressCancel(HWND window) { PostMessageA(FindWindowExA(window, NULL, "Button", "Cancel"), BM_CLICK, 0, 0); }

/* The block the upload window's counter "[n/98]" shows, or -1 while it shows none. */
static int CounterBlock(HWND window) {
    char text[32];
    int block;
    for (HWND label = FindWindowExA(window, NULL, "Static", NULL); label != NULL;
         label = FindWindowExA(window, label, "Static", NULL)) {
        if (GetWindowTextA(label, text, sizeof text) > 0 && sscanf(text, "[%d/", &block) == 1) return block;
    }
    return -1;
}

static DWORD WINAPI WatchDownload(LPVOID unused) {
    (void)unused;
    HWND window = WaitForWindow("PC to STB", NULL);
    if (window == NULL) return 1;
    printf("user: PC to STB window shown\n");
    fflush(stdout);
    if (WaitForClose(window, 90)) {
        printf("user: the window closed by itself\n");
        return 0;
    }
    printf("user: the window stayed open; Cancel pressed\n");
    PressCancel(window);
    return 1;
}

static DWORD WINAPI CancelUpload(LPVOID unused) {
    (void)unused;
    HWND window = WaitForWindow("STB to PC", NULL);
    if (window == NULL) return 1;
    int block = -1;
    for (int i = 0; i < 6000 && IsWindow(window) && (block = CounterBlock(window)) < 2; ++i) Sleep(10);
    if (block < 2)
        printf("user: the counter did not reach [2/98]; Cancel pressed\n");
    else
        printf("user: STB to PC window at [2/98] or later; Cancel pressed\n");
    fflush(stdout);
    PressCancel(window);
    printf(WaitForClose(window, 10) ? "user: the window closed\n" : "user: the window stayed open\n");
    return 0;
}

static DWORD WINAPI CloseAbout(LPVOID unused) {
    (void)unused;
    HWND box = WaitForWindow("CV3 DLL", NULL);
    if (box == NULL) return 1;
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
    if (box == NULL) return 1;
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
    } else if ((strcmp(argv[2], "download") == 0 || strcmp(argv[2], "cancel-upload") == 0) && argc == 6) {
        const int upload = argv[2][0] == 'c';
        const char* name = upload ? "UploadData" : "DownloadData";
        TransferFunction transfer = (TransferFunction)HostSymbol(name);
        user = CreateThread(NULL, 0, upload ? CancelUpload : WatchDownload, NULL, 0, NULL);
        int result = (int)transfer((unsigned char)atoi(argv[3]), (unsigned char)atoi(argv[4]), argv[5]);
        WaitForSingleObject(user, INFINITE);
        printf("%s: %d\n", name, result);
    } else {
        return 2;
    }
    printf("%s\n", lastError());
    CloseHandle(user);
    return 0;
}
