#include "transfer/PermissionHint.h"

#include "toolkit/Win32Error.h"

#include <windows.h>

namespace cv3 {

std::string PermissionHint(const std::string& devicePath) {
    return "You have no access to " + devicePath + ": ask the administrator for access to it.";
}

std::string PortErrorMeaning(const ECommError& error) {
    if (error.ErrorCode == -1) return "not a serial device";
    // A communications device opens for one handle at a time: Windows refuses a second one as access
    // denied.
    if (error.ErrorCode == ERROR_ACCESS_DENIED || error.ErrorCode == ERROR_SHARING_VIOLATION)
        return "in use by another program";
    return Win32Message(static_cast<unsigned long>(error.ErrorCode));
}

std::string PermissionHint(const ECommError&, const std::string&) {
    // Windows gives a port to whoever opens it first; a refusal is the port being in use.
    return "";
}

}  // namespace cv3
