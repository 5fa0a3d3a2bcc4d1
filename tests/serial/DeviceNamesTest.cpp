// Port names and the port list, on a stand-in /dev and /sys.
#include "serial/DeviceNames.h"
#include "serial/SerialPorts.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// Gives each test its own /dev and /sys below a temporary directory, so the ports of the machine
// running the tests do not affect the results.
class DeviceNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dev / "serial" / "by-id");
        fs::create_directories(sys / "class" / "tty");
    }
    // An empty plain file stands for the device node; what counts here is that the name exists.
    void Device(const std::string& name) { test::WriteText(dev / name, ""); }
    // A /sys/class/tty entry; `device` is the device directory below /sys/devices, or "" for none.
    fs::path Tty(const std::string& name, const std::string& device, const std::string& driver) {
        const fs::path entry = sys / "class" / "tty" / name;
        fs::create_directories(entry);
        // Without a device the entry gets no links at all, as for a virtual terminal, and the
        // listing must leave it out.
        if (!device.empty()) {
            fs::create_directories(sys / "devices" / device);
            fs::create_directories(sys / "bus" / "drivers" / driver);
            // Two links are followed from here: device leads from the entry to the device
            // directory, and driver leads on to a directory whose own name is the driver's name.
            fs::create_symlink(sys / "devices" / device, entry / "device");
            fs::create_symlink(sys / "bus" / "drivers" / driver, sys / "devices" / device / "driver");
        }
        return entry;
    }
    // A USB adapter with a stable name, a built-in port with a UART, an unused slot, a console.
    void MakePorts() {
        Device("ttyUSB0");
        Device("ttyS0");
        Device("ttyS1");
        const std::string usb = "pci0/usb1/1-2";
        // The tty's directory lies two levels below the one holding the id and name files, so the
        // listing has to climb from it to find them.
        Tty("ttyUSB0", usb + "/1-2:1.0/ttyUSB0", "ftdi_sio");
        // The newlines that end these files must not reach the description, which is expected as
        // Maker Serial Cable (abcd:1234).
        test::WriteText(sys / "devices" / usb / "idVendor", "abcd\n");
        test::WriteText(sys / "devices" / usb / "idProduct", "1234\n");
        test::WriteText(sys / "devices" / usb / "manufacturer", "Maker\n");
        test::WriteText(sys / "devices" / usb / "product", "Serial Cable\n");
        // The link is relative: two levels up from serial/by-id is dev, where ttyUSB0 lies.
        fs::create_symlink("../../ttyUSB0", dev / "serial" / "by-id" / "usb-Maker_Serial_Cable-if00-port0");
        // Tty returns the entry's path, so type is written straight into it. Type 0 keeps ttyS1
        // out of the list although its device file exists; type 4 lets ttyS0 in.
        test::WriteText(Tty("ttyS1", "platform/serial8250/tty/ttyS1", "port") / "type", "0\n");  // no UART
        test::WriteText(Tty("ttyS0", "platform/serial8250/tty/ttyS0", "port") / "type", "4\n");
        Tty("tty1", "", "");  // a virtual terminal
    }

    // Must stay ahead of dev and sys: members are initialized in the order of declaration, and
    // both paths are built from root.
    test::TempDir root;
    fs::path dev = root / "dev";
    fs::path sys = root / "sys";
};

TEST_F(DeviceNamesTest, ComNamesPreferUsbThenAcmThenTheBuiltInPorts) {
    Device("ttyUSB0");
    Device("ttyACM0");
    Device("ttyACM1");
    const std::string d = dev.string();
    // Com N stands for number N - 1: ttyUSB if it exists, then ttyACM, else ttyS even without such
    // a file. Com2 finds no ttyUSB1 but a ttyACM1, and Com3 falls through to ttyS2. Case does not
    // matter. Names other than Com and a number from 1 up come back unchanged.
    struct Case {
        std::string name, path;
    } cases[] = {
        {"Com1", d + "/ttyUSB0"},        {"COM2", d + "/ttyACM1"},           {"com3", d + "/ttyS2"},
        {"Com12", d + "/ttyS11"},        {"Com0", "Com0"},                   {"Com", "Com"},
        {"Com2x", "Com2x"},              {"/dev/pts/4", "/dev/pts/4"},       {"Communication", "Communication"},
    };
    for (const auto& c : cases) EXPECT_EQ(DevicePath(c.name, dev), c.path) << c.name;
    // A device has a Com name only if that name leads back to it. ttyACM0 and ttyS0 would both be
    // Com1, which ttyUSB0 takes, so theirs is empty.
    EXPECT_EQ(ComNameOf("ttyUSB0", dev), "Com1");
    EXPECT_EQ(ComNameOf("ttyACM0", dev), "");  // Com1 is the USB adapter
    EXPECT_EQ(ComNameOf("ttyACM1", dev), "Com2");
    EXPECT_EQ(ComNameOf("ttyS0", dev), "");
    EXPECT_EQ(ComNameOf("ttyS2", dev), "Com3");
    EXPECT_EQ(ComNameOf("ttyAMA0", dev), "");
}

TEST_F(DeviceNamesTest, TheEnvironmentCanNameTheDirectoryOfTheComPorts) {
    Device("ttyACM0");
    // The cast gives nullptr the type of the other two values, without which the list's element
    // type could not be deduced. The real directory comes last because the checks after the loop
    // need it still set.
    for (const char* value : {static_cast<const char*>(nullptr), "", dev.c_str()}) {
        SCOPED_TRACE(value ? value : "unset");
        if (value)
            setenv("CV3_DEVICE_DIR", value, 1);
        else
            unsetenv("CV3_DEVICE_DIR");
        EXPECT_EQ(DeviceDirectory(), value && *value ? dev : fs::path("/dev"));
    }
    // No directory is passed, so the one left in the variable by the last round is used. There is
    // no ttyACM1, so Com2 becomes ttyS1.
    EXPECT_EQ(DevicePath("Com1"), (dev / "ttyACM0").string());
    EXPECT_EQ(DevicePath("Com2"), (dev / "ttyS1").string());
    // The environment belongs to the whole process; left set, the variable would point later tests
    // at a directory that is gone.
    unsetenv("CV3_DEVICE_DIR");
}

TEST_F(DeviceNamesTest, ListsPortsWithTheirUsbDescriptionAndStableNames) {
    MakePorts();
    const auto ports = ListSerialPorts(sys, dev);
    // Two of the four entries remain: ttyS1 has no UART and tty1 no device. ttyS0 comes first,
    // although the adapter holds Com1.
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].path, (dev / "ttyS0").string());
    EXPECT_EQ(ports[0].comName, "");  // Com1 is the USB adapter
    EXPECT_EQ(ports[0].driver, "port");
    EXPECT_EQ(ports[0].description, "");
    EXPECT_EQ(ports[1].path, (dev / "ttyUSB0").string());
    EXPECT_EQ(ports[1].comName, "Com1");
    EXPECT_EQ(ports[1].driver, "ftdi_sio");
    EXPECT_EQ(ports[1].description, "Maker Serial Cable (abcd:1234)");
    EXPECT_EQ(ports[1].byId, std::vector<std::string>{(dev / "serial" / "by-id" / "usb-Maker_Serial_Cable-if00-port0").string()});
    EXPECT_TRUE(ports[1].accessible);
}

TEST_F(DeviceNamesTest, NoTtyClassMeansNoPorts) {
    EXPECT_TRUE(ListSerialPorts(root / "nothing", dev).empty());
}

TEST_F(DeviceNamesTest, PortsCommandListsEachPortWithItsNames) {
    MakePorts();
    const auto r = test::RunCv3({"ports", "--sys-root", sys.string(), "--dev-root", dev.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string usb = (dev / "ttyUSB0").string();
    const std::string byId = (dev / "serial" / "by-id" / "usb-Maker_Serial_Cable-if00-port0").string();
    // The spaces and line ends are part of the check: they keep a text from matching as the start
    // of a longer word, and the last two must end their line.
    for (const std::string& line : {(dev / "ttyS0").string() + " ", usb + " ", std::string(" Com1 "), std::string(" ftdi_sio "),
                                    std::string(" Maker Serial Cable (abcd:1234)\n"), " also " + byId + "\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    EXPECT_LT(r.out.find((dev / "ttyS0").string()), r.out.find(usb));
    EXPECT_EQ(r.out.find("ttyS1"), std::string::npos);  // no UART behind it
}

TEST_F(DeviceNamesTest, PortsCommandOnAMachineWithoutPortsSaysSo) {
    Tty("tty1", "", "");
    // A class directory holding only a console and a missing one must give the same message, and
    // neither counts as a failure.
    for (const fs::path& sysRoot : {sys, root / "no-sys"}) {
        const auto r = test::RunCv3({"ports", "--sys-root", sysRoot.string(), "--dev-root", dev.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "No serial ports found.\n");
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace cv3
