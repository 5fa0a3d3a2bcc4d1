// The C exports of libzvrdll12.so. Nothing may unwind into the C caller, so every failure is caught
// here and kept, per thread, for EncodeTDFError().
#include "zvrdll12.h"

#include "encoder/DownloadFileWriter.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace {

thread_local std::string g_error;

void Remember(const char* text) noexcept {
    try {
        g_error = text;
    } catch (...) {
        g_error.clear();
    }
}

}  // namespace

extern "C" {

int EncodeTDF(const char* descriptor, const char* output) {
    try {
        g_error.clear();
        if (descriptor == nullptr) throw std::invalid_argument("no descriptor file name");
        if (output == nullptr || *output == '\0') throw std::invalid_argument("no output file name");
        cv3::EncodeDownloadFile(descriptor, output);
        return 0;
    } catch (const std::exception& e) {
        Remember(e.what());
    } catch (...) {
        Remember("unknown failure");
    }
    return 1;
}

const char* EncodeTDFError(void) { return g_error.c_str(); }

}  // extern "C"
