/*
 * Binding a library at run time, as a host does: the build links the form of its platform
 * (HostLibrary.posix.c or HostLibrary.win32.c).
 */
#ifndef HOST_LIBRARY_H
#define HOST_LIBRARY_H

typedef void (*HostFunction)(void);

/* Loads the library at `path` (a full or relative path, never searched for); 0 when it fails. */
int HostOpen(const char* path);

/* The export `name` of the loaded library, or NULL. */
HostFunction HostSymbol(const char* name);

#endif
