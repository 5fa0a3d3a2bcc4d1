/*
 * Maps a ComN name to a path by probing the file system, and maps a device name back by running
 * that forward mapping and comparing paths. The answers can therefore change as adapters come and
 * go.
 */
#include "serial/DeviceNames.h"

#include <cstdlib>
#include <system_error>

namespace cv3 {

namespace {

constexpr const char* kFamilies[] = {"ttyUSB", "ttyACM", "ttyS"};

}  // namespace

std::filesystem::path DeviceDirectory() {
    const char* directory = std::getenv("CV3_DEVICE_DIR");
    return directory && *directory ? directory : "/dev";
}

std::string DevicePath(const std::string& deviceName, const std::filesystem::path& devRoot) {
    const long n = NumberAfter(deviceName, "com", true);
    // Com names count from 1 and device indexes from 0; Com0 is taken as a path.
    if (n < 1) return deviceName;
    const std::string index = std::to_string(n - 1);
    for (const char* family : {"ttyUSB", "ttyACM"}) {
        const auto candidate = devRoot / (family + index);
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) return candidate.string();
    }
    return (devRoot / ("ttyS" + index)).string();
}

std::string ComNameOf(const std::string& ttyName, const std::filesystem::path& devRoot) {
    for (const char* family : kFamilies) {
        const long k = NumberAfter(ttyName, family, false);
        if (k < 0) continue;
        const std::string com = "Com" + std::to_string(k + 1);
        // With ttyUSB0 and ttyACM0 both present, Com1 leads to ttyUSB0, so ttyACM0 gets no name.
        return DevicePath(com, devRoot) == (devRoot / ttyName).string() ? com : "";
    }
    return "";
}

}  // namespace cv3
