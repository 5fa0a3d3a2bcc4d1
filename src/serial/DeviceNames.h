// Which device a port name stands for.
//
// "Com1", "Com2", ... (any case) name the first, second, ... serial port: "ComN" is
// /dev/ttyUSB(N-1) when that exists, else /dev/ttyACM(N-1) when that exists, else /dev/ttyS(N-1).
// USB adapters come first because they are what most users have. Every other name is a path and is
// used as it is (/dev/serial/by-id/..., /dev/pts/3).
#pragma once

#include <filesystem>
#include <string>

namespace cv3 {

// The path of the device that `deviceName` names; `devRoot` stands in for /dev in tests.
std::string DevicePath(const std::string& deviceName, const std::filesystem::path& devRoot = "/dev");

// The "ComN" name that names the device `ttyName` (e.g. "ttyUSB0"), or "" when none does.
std::string ComNameOf(const std::string& ttyName, const std::filesystem::path& devRoot = "/dev");

}  // namespace cv3
