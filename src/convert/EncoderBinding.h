// Binding the download-file encoder library (libzvrdll12.so) for one call of its EncodeTDF.
//
// Where the library is looked for, in this order:
//  1. the directory of the module that holds this code: libCV3Dll.so inside a host, or the program
//     itself (cv3, the tests), found with dladdr (the program's own file through /proc/self/exe);
//  2. the platform's library search for the bare file name (the run path, LD_LIBRARY_PATH, the
//     loader cache and the system directories), but only when LD_LIBRARY_PATH holds no empty or
//     relative entry, since those would stand for the current directory.
// The current directory is never searched: a library planted there would run with the user's rights.
// The build puts libzvrdll12.so beside libCV3Dll.so and cv3; the install rules put it beside
// libCV3Dll.so, where an installed cv3 reaches it through its run path (step 2).
//
// Thread-safe: each call loads and releases the library on its own (the loader counts references).
#pragma once

#include <filesystem>
#include <stdexcept>

namespace cv3 {

inline constexpr const char* kEncoderLibraryName = "libzvrdll12.so";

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

// The directory of the module that holds this code; empty when it cannot be told for certain.
std::filesystem::path OwnModuleDirectory();

}  // namespace cv3
