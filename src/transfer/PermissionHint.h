// What to tell a user whom the system refused a serial device (the hint is the platform's:
// PermissionHint.posix.cpp).
#pragma once

#include "serial/CommTypes.h"

#include <string>

namespace cv3 {

// The hint that the user must be in the group that owns `devicePath`, naming that group (usually
// "dialout"), and how to join it.
std::string PermissionHint(const std::string& devicePath);

// The same hint for an ECommError caused by missing permission (EACCES, EPERM) on `devicePath`;
// "" for every other error.
std::string PermissionHint(const ECommError& error, const std::string& devicePath);

}  // namespace cv3
