#include "serial/SerialPorts.h"

#include "serial/DeviceNames.h"

#include <windows.h>

#include <algorithm>

namespace cv3 {

namespace {

// Each value of HARDWARE\DEVICEMAP\SERIALCOMM names a driver's device and holds the COM name that
// opens it.
std::vector<SerialPortInfo> ReadSerialCommMap() {
    std::vector<SerialPortInfo> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        char device[256];
        BYTE name[64];
        DWORD deviceLength = sizeof device, nameLength = sizeof name - 1, type = 0;
        const LONG status = RegEnumValueA(key, index, device, &deviceLength, nullptr, &type, name, &nameLength);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        name[nameLength] = 0;
        std::string comName(reinterpret_cast<const char*>(name));
        while (!comName.empty() && comName.back() == '\0') comName.pop_back();
        SerialPortInfo port;
        port.path = DevicePath(comName, DeviceDirectory());
        port.comName = ComNameOf(comName);
        port.driver = std::string(device, deviceLength);
        // Access is the device's access control list, which only an open would test.
        port.accessible = true;
        ports.push_back(std::move(port));
    }
    RegCloseKey(key);
    return ports;
}

}  // namespace

std::vector<SerialPortInfo> ListSerialPorts(const std::filesystem::path&, const std::filesystem::path&) {
    auto ports = ReadSerialCommMap();
    // COM2 before COM10.
    const auto number = [](const SerialPortInfo& port) { return NumberAfter(port.comName, "com", true); };
    std::sort(ports.begin(), ports.end(),
              [&](const SerialPortInfo& a, const SerialPortInfo& b) { return number(a) < number(b); });
    return ports;
}

}  // namespace cv3
