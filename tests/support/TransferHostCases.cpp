#include "support/TransferHostCases.h"

#include "support/Cv3Process.h"

#include "serial/CommTypes.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace cv3::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The child's Com ports are looked up in `devices` for the life of the guard.
class DeviceDirectory {
public:
    explicit DeviceDirectory(const fs::path& devices) { setenv("CV3_DEVICE_DIR", devices.c_str(), 1); }
    ~DeviceDirectory() { unsetenv("CV3_DEVICE_DIR"); }
    DeviceDirectory(const DeviceDirectory&) = delete;
    DeviceDirectory& operator=(const DeviceDirectory&) = delete;
};

// The receiver's side, one byte at a time: sends `bytes` and expects the PC's answer to them.
bool Exchange(const PtyPair& pty, const std::string& bytes, const std::string& answer) {
    pty.Send(bytes);
    const std::string got = pty.Receive(answer.size(), 10s);
    EXPECT_EQ(got, answer) << "after sending " << testing::PrintToString(bytes);
    return got == answer;
}

// The receiver announces itself and then leaves; the PC has answered, so its port is open.
void AnnounceAndLeave(PtyPair& pty) {
    if (Exchange(pty, "\x02", "\x06")) {
        const termios line = pty.SlaveSettings();
        EXPECT_EQ(cfgetospeed(&line), B9600);
    }
    pty.HangUp();
}

// A whole download that asks for 16 bytes at offset 0 of a shorter file, then closes.
void RequestPastTheEnd(PtyPair& pty) {
    const std::string ack = "\x06";
    const bool done = Exchange(pty, "\x02", ack) && Exchange(pty, "@", ack) && Exchange(pty, "\x03", "\x06\x02") &&
                      Exchange(pty, ack, "A") && Exchange(pty, ack, "\x03") && Exchange(pty, "\x02", ack) &&
                      Exchange(pty, "R", ack) && Exchange(pty, std::string(1, '\0'), ack) &&
                      Exchange(pty, "\x10", ack) && Exchange(pty, std::string(1, '\0'), ack) &&
                      Exchange(pty, std::string(1, '\0'), ack) && Exchange(pty, std::string(1, '\0'), ack) &&
                      Exchange(pty, "x", "\x06\x02") && Exchange(pty, ack, "abcd" + std::string(12, '\xFF')) &&
                      Exchange(pty, ack, "\x03");
    if (done) {
        pty.Send(ack);  // draws nothing: the PC waits for the next request
        Exchange(pty, "\x02", ack);
        Exchange(pty, "C", ack);
        Exchange(pty, "x", ack);
    }
}

}  // namespace

TransferHostCases::TransferHostCases(const fs::path& dir) : dir_(dir), devices_(dir / "dev") {
    using Port = TransferHostCase::Port;
    fs::create_directory(devices_);
    WriteText(dir / "short.tdf", "abcd");
    const std::string missingPort = std::string(kErrorAccessingPort) + " (Error: 2) No such file or directory\rPort: Com1 (" +
                                    (devices_ / "ttyS0").string() + ")";
    const std::string gone = "The serial device Com1 (" + (devices_ / "ttyUSB0").string() + ") has gone away";
    cases_ = {
        {"no such port", "upload", Port::Missing, 0, "up.raw", nullptr, missingPort, ""},
        {"no such port", "download", Port::Missing, 0, "short.tdf", nullptr, missingPort, ""},
        {"not a terminal", "upload", Port::NotATerminal, 0, "up.raw", nullptr, kInvalidDeviceHandle, ""},
        {"not a terminal", "download", Port::NotATerminal, 0, "short.tdf", nullptr, kInvalidDeviceHandle, ""},
        {"receiver leaves", "upload", Port::Receiver, 4, "up.raw", AnnounceAndLeave, gone, ""},
        {"receiver leaves", "download", Port::Receiver, 4, "short.tdf", AnnounceAndLeave, gone, ""},
        // Found before the port opens: the missing port is never reached.
        {"output cannot be created", "upload", Port::Missing, 0, "no/up.raw", nullptr,
         "cannot create " + (dir / "no/up.raw").string() + ": No such file or directory", ""},
        {"input cannot be read", "download", Port::Missing, 0, "no/in.tdf", nullptr,
         "cannot read " + (dir / "no/in.tdf").string() + ": No such file or directory", ""},
        {"request past the end", "download", Port::Receiver, 0, "short.tdf", RequestPastTheEnd, "",
         "CV3Dll: note: the receiver asked for bytes beyond the end of " + (dir / "short.tdf").string()},
        // Out of range keeps 9600 bit/s (the receiver checks it) and the run ends as usual.
        {"speed byte out of range", "upload", Port::Receiver, 200, "up.raw", AnnounceAndLeave, gone, ""},
        {"speed byte out of range", "download", Port::Receiver, 200, "short.tdf", AnnounceAndLeave, gone, ""},
    };
}

CommandResult TransferHostCases::Run(const TransferHostCase& c, const std::function<void()>& watch) const {
    using Port = TransferHostCase::Port;
    const fs::path com1 = devices_ / "ttyUSB0";
    fs::remove(com1);
    PtyPair pty;
    if (c.port == Port::NotATerminal) WriteText(com1, "");
    if (c.port == Port::Receiver) fs::create_symlink(pty.slavePath(), com1);
    DeviceDirectory devices(devices_);
    Cv3Process host(BuiltProgram{"cv3-test-host"}, {c.exportName, "0", std::to_string(c.speed), (dir_ / c.file).string()},
                    dir_);
    if (c.receiver) c.receiver(pty);
    if (watch) watch();
    return host.Wait(60s);
}

void ExpectReported(const TransferHostCase& c, const CommandResult& r) {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string error = r.out.size() >= 2 ? r.out.substr(2) : "";
    EXPECT_EQ(r.out.substr(0, 2), "2\n");
    if (c.error.empty()) {
        EXPECT_EQ(error, "\n");
    } else {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    if (!c.stderrText.empty()) {
        EXPECT_NE(r.err.find(c.stderrText), std::string::npos) << r.err;
    }
}

}  // namespace cv3::test
