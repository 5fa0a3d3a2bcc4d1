// cv3 upload and download against the emulated receiver on a pseudo-terminal, as separate processes:
// whole transfers, a troubled line, Cancel, a receiver that goes away, and the whole road of a user
// (channel list, download file, receiver, upload, channel list).
#include "support/Cv3Process.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <random>

namespace cv3 {
namespace {

using test::Cv3Process;
using test::ReadBytes;
using test::RunCv3;
using test::TempDir;
using test::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMemory = 0x100000;

Bytes RandomMemory() {
    std::mt19937 random(20261222);
    Bytes memory(kMemory);
    for (auto& b : memory) b = static_cast<std::uint8_t>(random());
    return memory;
}

// What an upload must deliver from `memory`: the EEPROM block, then the flash from 0xA0000, each byte
// complemented.
Bytes Uploaded(const Bytes& memory) {
    Bytes image(memory.begin(), memory.begin() + 0x2000);
    image.insert(image.end(), memory.begin() + 0xA0000, memory.end());
    for (auto& b : image) b = static_cast<std::uint8_t>(~b);
    return image;
}

class TransferRoad : public ::testing::Test {
protected:
    // Starts `cv3 emulate MODE --memory memory.bin EXTRA...` and returns its device.
    std::string Emulate(const std::string& mode, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"emulate", mode, "--memory", (dir / "memory.bin").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        emulator = std::make_unique<Cv3Process>(args);
        const std::string device = emulator->FirstLine();
        EXPECT_FALSE(device.empty()) << emulator->Wait().err;
        return device;
    }

    TempDir dir;
    std::unique_ptr<Cv3Process> emulator;
};

TEST_F(TransferRoad, AFullUploadDeliversEveryByteComplementedAfterNoise) {
    const Bytes memory = RandomMemory();
    WriteBytes(dir / "memory.bin", memory);
    const std::string device = Emulate("upload", {"--garbage", "7"});
    const auto upload = RunCv3({"upload", (dir / "up.raw").string(), "--port", device, "--speed", "115200"});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    EXPECT_EQ(upload.out, (dir / "up.raw").string() + ": 401408 bytes uploaded\n");
    const auto emulated = emulator->Wait();
    EXPECT_EQ(emulated.exitCode, 0) << emulated.err;
    EXPECT_NE(emulated.out.find("97 blocks served, 0 retries"), std::string::npos) << emulated.out;
    EXPECT_TRUE(ReadBytes(dir / "up.raw") == Uploaded(memory));
}

// One byte of the first flash block is lost, and later the receiver stalls past the PC's time-out in
// the middle of a block: each costs one retry, and the file is still right.
TEST_F(TransferRoad, ALostByteAndAStallAreEachRecoveredByOneRetry) {
    const Bytes memory = RandomMemory();
    WriteBytes(dir / "memory.bin", memory);
    // The time-out is short to keep the test quick, but long enough that a loaded machine's pauses
    // never pass for a silent receiver and cost a retry of their own.
    const std::string device = Emulate("upload", {"--drop-at", "100", "--stall-at", "data:200000", "--stall-ms",
                                                  "3000", "--pc-timeout-ms", "1500"});
    const auto upload = RunCv3({"upload", (dir / "up.raw").string(), "--port", device, "--speed", "115200",
                                "--timeout-ms", "1500", "--progress"});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    EXPECT_NE(upload.err.find("Serial Error : Retry [2] at "), std::string::npos);
    const auto emulated = emulator->Wait();
    EXPECT_EQ(emulated.exitCode, 0) << emulated.err;
    EXPECT_NE(emulated.out.find("2 retries"), std::string::npos) << emulated.out;
    EXPECT_TRUE(ReadBytes(dir / "up.raw") == Uploaded(memory));
}

// TNF -> download file -> receiver -> upload -> TNF, for a two-block and a three-block flash variant.
TEST_F(TransferRoad, TheWholeRoadGivesBackTheImagesOfTheChannelList) {
    const std::string tnf = test::ExamplePath("small.tnf").string();
    // In the test's own directory: the working files must never meet another test's.
    ASSERT_EQ(RunCv3({"tnf2tdf", tnf, (dir / "small.tdf").string(), "--menu", "1", "--flash", "0"}, dir.path()).exitCode,
              0);
    std::string device = Emulate("download");
    const auto download = RunCv3({"download", (dir / "small.tdf").string(), "--port", device, "--speed", "57600"});
    EXPECT_EQ(download.exitCode, 0) << download.err;
    auto emulated = emulator->Wait();
    ASSERT_EQ(emulated.exitCode, 0) << emulated.err;

    device = Emulate("upload");
    const auto upload = RunCv3({"upload", (dir / "up.raw").string(), "--port", device, "--speed", "57600", "--menu",
                                "1", "--flash", "0"});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    EXPECT_NE(upload.out.find("checksums of both images verified"), std::string::npos) << upload.out;
    emulated = emulator->Wait();
    EXPECT_EQ(emulated.exitCode, 0) << emulated.err;

    // The same images laid out directly as an upload file.
    ASSERT_EQ(RunCv3({"images", tnf, "--menu", "1", "--flash", "0", "-o", dir.path().string()}).exitCode, 0);
    ASSERT_EQ(RunCv3({"raw", "upload-file", (dir / "Config.raw").string(), (dir / "Service.raw").string(),
                      (dir / "expected.raw").string(), "--flash", "0"})
                  .exitCode,
              0);
    EXPECT_TRUE(ReadBytes(dir / "up.raw") == ReadBytes(dir / "expected.raw"));
    // The EEPROM image's second copy went to 0x2000, outside what an upload fetches.
    const Bytes memory = ReadBytes(dir / "memory.bin");
    EXPECT_TRUE(Bytes(memory.begin() + 0x2000, memory.begin() + 0x4000) == ReadBytes(dir / "Config.raw"));

    const auto raw2tnf = RunCv3({"raw2tnf", (dir / "up.raw").string(), (dir / "back.tnf").string(), "--menu", "1",
                                 "--flash", "0"});
    EXPECT_EQ(raw2tnf.exitCode, 0) << raw2tnf.err;
    EXPECT_NE(raw2tnf.out.find("28 TV and 12 radio services"), std::string::npos) << raw2tnf.out;
}

// The receiver stalls inside the EEPROM block; meanwhile the PC is interrupted or the receiver goes.
class StalledUpload : public TransferRoad {
protected:
    void SetUp() override {
        WriteBytes(dir / "memory.bin", RandomMemory());
        WriteBytes(dir / "up.raw", Bytes{'g', 'o', 'o', 'd'});
        device = Emulate("upload", {"--stall-at", "data:3000", "--stall-ms", "600000", "--pc-timeout-ms", "600000"});
        pc = std::make_unique<Cv3Process>(std::vector<std::string>{"upload", (dir / "up.raw").string(), "--port",
                                                                   device, "--speed", "115200", "--force",
                                                                   "--progress", "--timeout-ms", "600000"});
        ASSERT_TRUE(pc->StderrShows("Transferring and Receiving STB EEPROM data...")) << pc->Wait().err;
    }

    std::string device;
    std::unique_ptr<Cv3Process> pc;
};

TEST_F(StalledUpload, CtrlCCancelsAndLeavesTheExistingFileIntact) {
    pc->Signal(SIGINT);
    const auto result = pc->Wait();
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_NE(result.err.find("cv3: cancelled; nothing was written"), std::string::npos) << result.err;
    EXPECT_TRUE(ReadBytes(dir / "up.raw") == (Bytes{'g', 'o', 'o', 'd'}));
}

TEST_F(StalledUpload, AReceiverThatGoesAwayIsTheDisconnectError) {
    emulator->Signal(SIGKILL);
    const auto result = pc->Wait();
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("cv3: error: The serial device " + device + " has gone away (Error: 5) (while "
                              "receiving the EEPROM block at offset 0 ("),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(ReadBytes(dir / "up.raw") == (Bytes{'g', 'o', 'o', 'd'}));
}

// Each of these is refused before any port is opened (the device does not exist, so opening it would
// fail differently).
TEST(TransferRefusals, AreNamedBeforeThePortOpens) {
    TempDir dir;
    WriteBytes(dir / "exists.raw", Bytes{1});
    const std::string port = (dir / "no-such-tty").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    } cases[] = {
        {{"upload", (dir / "exists.raw").string(), "--port", port, "--speed", "115200"}, 1,
         (dir / "exists.raw").string() + " already exists (use --force to overwrite it)"},
        {{"download", (dir / "missing.tdf").string(), "--port", port, "--speed", "9600"}, 1,
         "cv3: " + (dir / "missing.tdf").string() + ": No such file or directory\n"},
        {{"download", dir.path().string(), "--port", port, "--speed", "9600"}, 1,
         "cv3: " + dir.path().string() + ": Is a directory\n"},
        {{"upload", (dir / "no/new.raw").string(), "--port", port, "--speed", "9600"}, 1,
         "cv3: " + (dir / "no/new.raw").string() + ": No such file or directory\n"},
        {{"upload", (dir / "new.raw").string(), "--port", port, "--speed", "4800"}, 2, "--speed"},
        {{"upload", (dir / "new.raw").string(), "--port", port, "--speed", "9600", "--menu", "1"}, 2, "--flash"},
        {{"upload", (dir / "new.raw").string(), "--port", port, "--speed", "9600"}, 1,
         "Error accessing Communication port..\nPlease check your Comm. port. (Error: 2) No such file or directory\nPort: " + port},
    };
    for (const Case& c : cases) {
        const auto result = RunCv3(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0] << " " << c.args[1] << ": " << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "new.raw"));
}

}  // namespace
}  // namespace cv3
