#include "HostLibrary.h"

#include <dlfcn.h>
#include <stdio.h>

static void* library;

int HostOpen(const char* path) {
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) fprintf(stderr, "host: %s\n", dlerror());
    return library != NULL;
}

HostFunction HostSymbol(const char* name) {
    HostFunction function;
    /* POSIX guarantees that a data pointer from dlsym converts to a function pointer. */
    *(void**)&function = dlsym(library, name);
    return function;
}
