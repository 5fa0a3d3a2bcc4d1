#include "serial/DeviceNames.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace cv3 {

namespace {

constexpr const char* kFamilies[] = {"ttyUSB", "ttyACM", "ttyS"};

// The number behind `prefix` in `name` (case-insensitive prefix), or -1.
long NumberAfter(const std::string& name, const std::string& prefix, bool ignoreCase) {
    if (name.size() <= prefix.size()) return -1;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const bool same = ignoreCase ? std::tolower(static_cast<unsigned char>(name[i])) ==
                                           std::tolower(static_cast<unsigned char>(prefix[i]))
                                     : name[i] == prefix[i];
        if (!same) return -1;
    }
    long value = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || value > 100000) return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

}  // namespace

std::filesystem::path DeviceDirectory() {
    const char* directory = std::getenv("CV3_DEVICE_DIR");
    return directory && *directory ? directory : "/dev";
}

std::string DevicePath(const std::string& deviceName, const std::filesystem::path& devRoot) {
    const long n = NumberAfter(deviceName, "com", true);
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
        return DevicePath(com, devRoot) == (devRoot / ttyName).string() ? com : "";
    }
    return "";
}

}  // namespace cv3
