// The serial ports present on this machine, as the kernel lists them.
//
// On POSIX (SerialPorts.posix.cpp) read from /sys/class/tty: every entry with a device behind it,
// except serial ports whose driver found no UART (type 0, the unused ttyS slots). On Windows
// (SerialPorts.win32.cpp) the communications devices that HARDWARE\DEVICEMAP\SERIALCOMM lists, by
// COM number, each with its driver's device name; there is no USB description or by-id name, and
// access is left to the open. No device is opened.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cv3 {

struct SerialPortInfo {
    std::string path;                // "/dev/ttyUSB0"
    std::string comName;             // the "ComN" name that answers to it, or ""
    std::string driver;              // kernel driver, e.g. "ftdi_sio", or ""
    std::string description;         // USB maker, product and id where there is one, or ""
    std::vector<std::string> byId;   // its /dev/serial/by-id names
    bool accessible = false;         // this user may read and write it
};

// Sorted by family and number. `sysRoot` and `devRoot` stand in for /sys and /dev in tests (POSIX
// only).
std::vector<SerialPortInfo> ListSerialPorts(const std::filesystem::path& sysRoot = "/sys",
                                            const std::filesystem::path& devRoot = "/dev");

}  // namespace cv3
