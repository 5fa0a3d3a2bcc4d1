// What to tell a user whom the system refused a serial device.
#pragma once

#include "serial/CommTypes.h"

#include <string>

namespace cv3 {

// For an ECommError caused by missing permission (EACCES, EPERM) on `devicePath`: the hint that the
// user must be in the group that owns the device, naming that group (usually "dialout"). "" for
// every other error.
std::string PermissionHint(const ECommError& error, const std::string& devicePath);

}  // namespace cv3
