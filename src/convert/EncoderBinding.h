// Binding the download-file encoder library (libzvrdll12.so, zvrdll12.dll on Windows) for one call of
// its EncodeTDF.
//
// Where the library is looked for, in this order:
//  1. the directory of the module that holds this code: the pipeline's library inside a host, or
//     the program itself (cv3, the tests);
//  2. the platform's library search for the bare file name, but never one that includes the
//     current directory: on POSIX only when LD_LIBRARY_PATH holds no empty or relative entry (those
//     stand for the current directory), then the run path, the loader cache and the system
//     directories; on Windows the program's directory and the system directory.
// The current directory is never searched: a library planted there would run with the user's rights.
// The build puts the encoder beside the pipeline's library and cv3; the install rules put it beside
// the pipeline's library, where an installed cv3 reaches it through its run path (step 2).
// The platform part is convert/EncoderLibrary.h.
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
