/*
 * The Wine tests' guard: no COM port of the test prefix reaches a serial line (wine.sh hides the
 * machine's serial devices and points COM1 to COM9 at links that exist only while a serial case
 * runs, which it never does beside this one). A name that opens but has no line settings is no line.
 * Exits 1 naming any COMn that is one.
 */
#include <windows.h>

#include <stdio.h>

int main(void) {
    int opened = 0;
    for (int n = 1; n <= 9; ++n) {
        char name[16];
        snprintf(name, sizeof name, "\\\\.\\COM%d", n);
        HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (port == INVALID_HANDLE_VALUE) continue;
        DCB settings;
        settings.DCBlength = sizeof settings;
        if (GetCommState(port, &settings)) {
            printf("%s is a serial line\n", name);
            opened = 1;
        }
        CloseHandle(port);
    }
    return opened;
}
