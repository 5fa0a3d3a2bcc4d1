/*
 * Lists serial ports by walking the tty class directory under sysRoot and building one record for
 * each entry that has a device behind it. Sysfs supplies the driver and the USB description, while
 * devRoot supplies the path to open and the by-id aliases. Lookups that fail leave their field
 * empty and do not throw, so one odd device does not hide the others. The list is sorted last, by
 * family and number.
 */
#include "serial/SerialPorts.h"

#include "serial/DeviceNames.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <tuple>

namespace cv3 {

namespace fs = std::filesystem;

namespace {

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// "Maker Product (vvvv:pppp)" from the nearest USB device above the tty's device, or "".
std::string UsbDescription(const fs::path& device) {
    std::error_code ec;
    // Resolving the links first makes parent_path climb the real device tree; the climb ends at
    // the root, where no relative part is left.
    for (fs::path dir = fs::canonical(device, ec); !ec && dir.has_relative_path(); dir = dir.parent_path()) {
        if (!fs::exists(dir / "idVendor", ec)) continue;
        std::string text = FirstLine(dir / "manufacturer");
        const std::string product = FirstLine(dir / "product");
        if (!product.empty()) text += (text.empty() ? "" : " ") + product;
        const std::string id = FirstLine(dir / "idVendor") + ":" + FirstLine(dir / "idProduct");
        return text.empty() ? id : text + " (" + id + ")";
    }
    return "";
}

std::vector<std::string> ByIdNames(const fs::path& devRoot, const fs::path& device) {
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path target = fs::canonical(device, ec);
    if (ec) return names;
    // A missing by-id directory sets ec and yields an end iterator, so the result is empty.
    for (const auto& entry : fs::directory_iterator(devRoot / "serial" / "by-id", ec)) {
        std::error_code linkEc;
        // A dangling link fails to resolve and is skipped.
        if (fs::canonical(entry.path(), linkEc) == target && !linkEc) names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Family then number, so that ttyS2 comes before ttyS10.
std::tuple<std::string, long, std::string> SortKey(const std::string& name) {
    // ttyS10 becomes {"ttyS", 10, "ttyS10"}. A name without digits gets -1, ahead of numbered
    // names with the same prefix, and the full name breaks ties.
    const auto digits = name.find_first_of("0123456789");
    if (digits == std::string::npos) return {name, -1, name};
    return {name.substr(0, digits), std::strtol(name.c_str() + digits, nullptr, 10), name};
}

}  // namespace

std::vector<SerialPortInfo> ListSerialPorts(const fs::path& sysRoot, const fs::path& devRoot) {
    std::vector<SerialPortInfo> ports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sysRoot / "class" / "tty", ec)) {
        const fs::path dir = entry.path();
        const std::string name = dir.filename().string();
        std::error_code e;
        if (!fs::exists(dir / "device", e)) continue;  // virtual terminals, pseudo-terminals
        // A port with no type file is kept.
        if (fs::exists(dir / "type", e) && FirstLine(dir / "type") == "0") continue;  // no UART
        SerialPortInfo port;
        port.path = (devRoot / name).string();
        port.comName = ComNameOf(name, devRoot);
        // The driver's name is the last component of the link's target.
        const fs::path driver = fs::read_symlink(dir / "device" / "driver", e);
        if (!e) port.driver = driver.filename().string();
        port.description = UsbDescription(dir / "device");
        port.byId = ByIdNames(devRoot, port.path);
        port.accessible = access(port.path.c_str(), R_OK | W_OK) == 0;
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        return SortKey(fs::path(a.path).filename().string()) < SortKey(fs::path(b.path).filename().string());
    });
    return ports;
}

}  // namespace cv3
