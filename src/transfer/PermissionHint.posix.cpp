#include "transfer/PermissionHint.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>

namespace cv3 {

std::string PermissionHint(const std::string& devicePath) {
    std::string groupName = "dialout";
    struct stat info {};
    if (stat(devicePath.c_str(), &info) == 0)
        if (const struct group* owner = getgrgid(info.st_gid)) groupName = owner->gr_name;
    return "You have no access to " + devicePath + ": you must be in the group \"" + groupName +
           "\" that owns it (sudo usermod -aG " + groupName + " $USER, then log in again).";
}

std::string PermissionHint(const ECommError& error, const std::string& devicePath) {
    if (error.ErrorCode != EACCES && error.ErrorCode != EPERM) return "";
    return PermissionHint(devicePath);
}

}  // namespace cv3
