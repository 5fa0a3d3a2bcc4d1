// A stand-in for the download-file encoder that writes, as its "download file", the descriptor it
// was given, byte for byte: the tests see exactly what the pipeline handed over.
#include <cstdio>

extern "C" {

__attribute__((visibility("default"))) int EncodeTDF(const char* descriptor, const char* output) {
    if (descriptor == nullptr || output == nullptr) return 1;
    std::FILE* in = std::fopen(descriptor, "rb");
    if (in == nullptr) return 1;
    std::FILE* out = std::fopen(output, "wb");
    if (out == nullptr) {
        std::fclose(in);
        return 1;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}

__attribute__((visibility("default"))) const char* EncodeTDFError(void) { return "the recording encoder failed"; }

}  // extern "C"
