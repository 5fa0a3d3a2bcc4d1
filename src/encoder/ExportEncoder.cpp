// The C exports of libzvrdll12.so. Nothing may unwind into the C caller, so every failure is caught
// here and kept, per thread, for EncodeTDFError().
#include "zvrdll12.h"

#include "encoder/DownloadFileWriter.h"

#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// A plain array rather than a std::string: a thread-local object with a destructor keeps the library
// registered for the thread's exit even after the caller has released it, and the sanitizers' leak
// check then trips over the unloaded library's storage. Longer reasons are cut short.
thread_local char g_error[2048];

void Remember(const char* text) noexcept {
    std::strncpy(g_error, text, sizeof g_error - 1);
    g_error[sizeof g_error - 1] = '\0';
}

}  // namespace

extern "C" {

int ZVR_CALL EncodeTDF(const char* descriptor, const char* output) {
    try {
        g_error[0] = '\0';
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

const char* EncodeTDFError(void) { return g_error; }

}  // extern "C"
