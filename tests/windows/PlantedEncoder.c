/*
 * An encoder planted where the library must never load it from (the current directory): it
 * "succeeds" by writing the word "planted" as the download file, so a test sees when it ran.
 */
#include <stdio.h>

__declspec(dllexport) int __stdcall EncodeTDF(const char* descriptor, const char* output) {
    (void)descriptor;
    FILE* file = fopen(output, "wb");
    if (file == NULL) return 1;
    fputs("planted", file);
    return fclose(file) != 0;
}

__declspec(dllexport) const char* EncodeTDFError(void) { return ""; }
