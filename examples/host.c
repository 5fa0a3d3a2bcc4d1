/*
 * A host in a few lines: converts a TNF channel list into the receiver's download file through
 * libCV3Dll.so, as a channel editor does.
 *
 *   cc host.c $(pkg-config --cflags --libs cv3) -o host
 *   ./host small.tnf small.tdf 0 1
 *
 * The working files are made in the current directory; the encoder is found beside the library.
 */
#include <CV3Dll.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s IN.tnf OUT.tdf MENU FLASH  (built against cv3 %s)\n", argv[0], CV3Version());
        return 2;
    }
    TnfToTDF(argv[1], argv[2], (unsigned char)atoi(argv[3]), (unsigned char)atoi(argv[4]), 1, 0);
    const char* error = CV3GetLastError();
    if (*error != '\0') {
        fprintf(stderr, "host: %s\n", error);
        return 1;
    }
    printf("%s written\n", argv[2]);
    return 0;
}
