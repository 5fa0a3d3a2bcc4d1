/*
 * HostOpen stores the module handle that HostSymbol reads, so it must succeed first.
 */
#include "HostLibrary.h"

#include <windows.h>

#include <stdio.h>

/* Never freed, so bound exports stay callable. */
static HMODULE library;

int HostOpen(const char* path) {
    library = LoadLibraryA(path);
    if (library == NULL) fprintf(stderr, "host: LoadLibraryA(%s) failed, error %lu\n", path, GetLastError());
    return library != NULL;
}

HostFunction HostSymbol(const char* name) { return (HostFunction)GetProcAddress(library, name); }
