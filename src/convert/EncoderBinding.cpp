/*
 * Loads the encoder library, makes one call through a looked-up function pointer and turns every
 * failure it detects into an EEncoderBinding.
 */
#include "convert/EncoderBinding.h"

#include "toolkit/SiblingLibrary.h"
#include "zvrdll12.h"

#include <string>

namespace cv3 {

namespace {

constexpr const char* kEncoderLibrary = "zvrdll12";

[[noreturn]] void CannotLoadEncoder(const std::string& reason) {
    throw EEncoderBinding("cannot load the download-file encoder: " + reason);
}

}  // namespace

void CallEncodeTDF(const char* descriptor, const char* output) {
    // This local must outlive every use of the pointers obtained from it, including the error
    // text.
    const SiblingLibrary library(kEncoderLibrary);
    if (!library.Loaded()) CannotLoadEncoder(library.Reason());
    const auto encode = reinterpret_cast<EncodeTDFFunction>(library.Symbol("EncodeTDF"));
    if (encode == nullptr) CannotLoadEncoder(SiblingLibraryFile(kEncoderLibrary) + " has no EncodeTDF");
    const int result = encode(descriptor, output);
    if (result == 0) return;
    const auto error = reinterpret_cast<EncodeTDFErrorFunction>(library.Symbol("EncodeTDFError"));
    const char* reason = error ? error() : nullptr;
    // The exception copies the text before unwinding releases the library that supplied it. A
    // missing function, null or empty text falls through to the result number.
    if (reason != nullptr && *reason != '\0') throw EEncoderBinding(reason);
    throw EEncoderBinding("the download-file encoder failed (result " + std::to_string(result) + ")");
}

}  // namespace cv3
