/*
 * Turns a failed open of a serial device into text for the user: the error number decides whether
 * a permission hint applies, and the device's owning group, read from the file system, decides its
 * wording.
 */
#include "transfer/PermissionHint.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace cv3 {

std::string PermissionHint(const std::string& devicePath) {
    // Kept when the device's group id is nonzero but has no entry in the group database.
    std::string groupName = "dialout";
    struct stat info {};
    if (stat(devicePath.c_str(), &info) == 0)
        if (const struct group* owner = getgrgid(info.st_gid)) groupName = owner->gr_name;
    // Membership of group root would give far more than this device.
    if (info.st_gid == 0)
        return "You have no access to " + devicePath + ", which belongs to group root: ask the administrator for "
               "access, or add a udev rule that gives it to a group such as \"dialout\" and join that group.";
    return "You have no access to " + devicePath + ": you must be in the group \"" + groupName +
           "\" that owns it (sudo usermod -aG " + groupName + " $USER, then log in again).";
}

std::string PortErrorMeaning(const ECommError& error) {
    if (error.ErrorCode == -1) return "not a terminal";
    if (error.ErrorCode == EBUSY || error.ErrorCode == EAGAIN || error.ErrorCode == EWOULDBLOCK)
        return "in use by another program";
    // Copied into the returned string at once, as a later strerror call may overwrite its buffer.
    return std::strerror(error.ErrorCode);
}

std::string PermissionHint(const ECommError& error, const std::string& devicePath) {
    // ENOENT, for example, gives "" without looking at the device.
    if (error.ErrorCode != EACCES && error.ErrorCode != EPERM) return "";
    return PermissionHint(devicePath);
}

}  // namespace cv3
