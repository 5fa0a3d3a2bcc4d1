// The two transfer exports of the Windows build, which has no serial port yet: each fails at once,
// saying so, and returns the modal result, 2. Nothing is opened or written.
#include "CV3Dll.h"
#include "interface/Boundary.h"

namespace {

int32_t Unavailable() {
    cv3::BeginExportCall();
    cv3::SetLastError("serial transfers are not available in the Windows build of CV3Dll yet");
    return 2;
}

}  // namespace

extern "C" {

int32_t UploadData(unsigned char, unsigned char, const char*) { return Unavailable(); }

int32_t DownloadData(unsigned char, unsigned char, const char*) { return Unavailable(); }

}  // extern "C"
