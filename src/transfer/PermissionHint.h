// What to tell a user whom the system refused a serial device (the hint is the platform's:
// PermissionHint.<platform>.cpp). On Windows a port belongs to whoever opens it first, so there is
// no group to join: a refusal is the port being in use, and the meaning of an error number is the
// system's message for it.
#pragma once

#include "serial/CommTypes.h"

#include <string>

namespace cv3 {

// The hint that the user must be in the group that owns `devicePath`, naming that group (usually
// "dialout"), and how to join it. A device of group root is no group to join: the hint then says to
// ask the administrator or to give the device to a group by a udev rule.
std::string PermissionHint(const std::string& devicePath);

// What the error number of `error` means, for the line after the port's own text: the system's
// text ("No such file or directory"), "in use by another program" when the port is locked or busy,
// "not a terminal" for the port's own code -1.
std::string PortErrorMeaning(const ECommError& error);

// The same hint for an ECommError caused by missing permission (EACCES, EPERM) on `devicePath`;
// "" for every other error.
std::string PermissionHint(const ECommError& error, const std::string& devicePath);

}  // namespace cv3
