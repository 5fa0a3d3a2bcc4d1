// A stand-in for the download-file encoder that never returns: it starts its output and then waits
// to be ended, so a test can end cv3 while the pipeline's working files exist.
#include <cstdio>

#include <unistd.h>

extern "C" {

__attribute__((visibility("default"))) int EncodeTDF(const char* descriptor, const char* output) {
    if (descriptor == nullptr || output == nullptr) return 1;
    if (std::FILE* out = std::fopen(output, "wb")) {
        std::fputs("started", out);
        std::fclose(out);
    }
    for (;;) pause();
}

__attribute__((visibility("default"))) const char* EncodeTDFError(void) { return "the stalling encoder failed"; }

}  // extern "C"
