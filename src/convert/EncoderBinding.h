// Binding the download-file encoder library (libzvrdll12.so, zvrdll12.dll on Windows) for one call of
// its EncodeTDF.
//
// The library is looked for beside this code, then by the library search, never in the current
// directory (toolkit/SiblingLibrary.h). The build puts the encoder beside the pipeline's library and
// cv3; the install rules put it beside the pipeline's library, where an installed cv3 reaches it
// through its run path.
//
// Thread-safe: each call loads and releases the library on its own (the loader counts references).
#pragma once

#include <stdexcept>

namespace cv3 {

// The encoder could not be bound or its call failed; the message says which and why.
class EEncoderBinding : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the encoder as above, calls EncodeTDF(descriptor, output) and releases the library. Throws
// EEncoderBinding with "cannot load the download-file encoder: <reason>" when the library cannot be
// found or loaded or has no EncodeTDF, and with the encoder's own reason (EncodeTDFError, where the
// library has it) when the call fails.
void CallEncodeTDF(const char* descriptor, const char* output);

}  // namespace cv3
