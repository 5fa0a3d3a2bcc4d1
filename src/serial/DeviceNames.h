// Which device a port name stands for.
//
// "Com1", "Com2", ... (any case) name the first, second, ... serial port. On POSIX "ComN" is
// /dev/ttyUSB(N-1) when that exists, else /dev/ttyACM(N-1) when that exists, else /dev/ttyS(N-1):
// USB adapters come first because they are what most users have. On Windows it is \\.\COMN in the
// device namespace, whatever N is. Every other name is a path and is used as it is
// (/dev/serial/by-id/..., /dev/pts/3, \\.\COM12). The mapping is the platform's
// (DeviceNames.<platform>.cpp); reading the names is shared.
#pragma once

#include <filesystem>
#include <string>

namespace cv3 {

// The number behind `prefix` in `name` ("Com3" after "com": 3), or -1 when the rest is not digits
// alone; the prefix matches in any case when `ignoreCase`.
long NumberAfter(const std::string& name, const std::string& prefix, bool ignoreCase);

// Where "ComN" names are looked up: /dev, or the directory that the environment variable
// CV3_DEVICE_DIR names when it is set and not empty (a host under test, whose ports are
// pseudo-terminals linked into a directory of its own). On Windows the device namespace, \\.\.
std::filesystem::path DeviceDirectory();

// The path of the device that `deviceName` names; `devRoot` stands in for /dev in tests.
std::string DevicePath(const std::string& deviceName, const std::filesystem::path& devRoot = DeviceDirectory());

// The "ComN" name that names the device `ttyName` (e.g. "ttyUSB0"; "COM3" on Windows, where
// `devRoot` plays no part), or "" when none does.
std::string ComNameOf(const std::string& ttyName, const std::filesystem::path& devRoot = "/dev");

}  // namespace cv3
