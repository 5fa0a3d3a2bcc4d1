/*
 * Converts between ComN names and device namespace paths by number alone, without checking that
 * the port exists.
 */
#include "serial/DeviceNames.h"

namespace cv3 {

std::filesystem::path DeviceDirectory() { return "\\\\.\\"; }

std::string DevicePath(const std::string& deviceName, const std::filesystem::path& devRoot) {
    const long n = NumberAfter(deviceName, "com", true);
    // The number is not shifted as on POSIX: Com12 becomes COM12.
    return n < 1 ? deviceName : devRoot.string() + "COM" + std::to_string(n);
}

std::string ComNameOf(const std::string& ttyName, const std::filesystem::path&) {
    const long n = NumberAfter(ttyName, "com", true);
    return n < 1 ? "" : "Com" + std::to_string(n);
}

}  // namespace cv3
