// The emulated receiver against a PC that breaks the conversation: each fault is named, and a PC
// that goes away is told apart from one that misbehaves.
#include "serial/ReceiverEmulator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace cv3 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The PC's side: opens the device and answers each byte received with the next script entry.
class FakePc {
public:
    // O_NOCTTY keeps the device from becoming the test program's controlling terminal. If the open
    // fails, fd_ stays at -1, which poll ignores, so Play gives up after its ten seconds.
    explicit FakePc(const std::string& device) : fd_(open(device.c_str(), O_RDWR | O_NOCTTY)) {}
    ~FakePc() { Close(); }
    // Resetting fd_ makes a second call harmless: the destructor does not close a descriptor
    // number that may since belong to something else.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    // For each entry: receive one byte, then send the entry's bytes.
    void Play(const std::vector<Bytes>& script) {
        // The script advances by bytes received, not by time: entry n is sent only after byte n+1
        // has come in. An empty entry would take a byte and answer nothing.
        for (const Bytes& answer : script) {
            pollfd p{fd_, POLLIN, 0};
            // A receiver that stays silent for ten seconds ends the script early. A hang-up also
            // makes poll return 1, and the read after it then fails and ends the script.
            if (poll(&p, 1, 10000) != 1) return;
            std::uint8_t b;
            if (read(fd_, &b, 1) != 1) return;
            if (!answer.empty() && write(fd_, answer.data(), answer.size()) < 0) return;
        }
    }

private:
    int fd_;
};

// The receiver thread's outcome, polled by the test's thread.
class SharedText {
public:
    explicit SharedText(std::string text) : text_(std::move(text)) {}
    void Set(std::string text) {
        const std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }
    std::string Get() const {
        // The copy is made while the lock is held, so the caller's string cannot change under it
        // when the receiver thread calls Set.
        const std::lock_guard lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

struct Case {
    const char* name;
    EmulatorOptions::Mode mode;
    std::vector<Bytes> script;  // after the boot frame
    std::string error;          // "" when the PC goes away
};

TEST(ReceiverEmulator, NamesEachViolationOfThePc) {
    const Bytes ack = {0x06};
    const std::vector<Bytes> boot = {ack, ack, {0x06, 0x02}};
    // The scripts spell out numbers one byte per answer, highest byte first. After 'D', 0, 1, 0, 0
    // is 0x00010000 = 65536, while 0, 6, 0x20, 0 is 0x00062000 = 401408, the size that is
    // accepted. In the block case 0x10, 0 asks for 4096 bytes and 0x0F, 0xF8, 0 places them at
    // 0xFF800; they would end at 0x100800, past the 0x100000 bytes of memory.
    const Case cases[] = {
        {"boot frame not acknowledged", EmulatorOptions::Mode::Upload, {{'X'}},
         "protocol violation in the boot frame: expected ACK for the boot frame's STX, got 0x58 'X'"},
        {"wrong image size", EmulatorOptions::Mode::Upload,
         {ack, ack, {0x06, 0x02}, {'D'}, {0}, {1}, {0}, {0}, {0x03}},
         "protocol violation in the transfer announcement: the PC announced 65536 bytes, the receiver sends 401408"},
        {"block outside memory", EmulatorOptions::Mode::Upload,
         {ack, ack, {0x06, 0x02}, {'D'}, {0}, {6}, {0x20}, {0}, {0x03}, {0x02}, {'B'}, {0x03}, {0x10}, {0}, {0x0F},
          {0xF8}, {0}, {0x03}},
         "protocol violation in request 0: a block of 4096 bytes at 0xFF800 lies outside the receiver's memory"},
        {"download reply", EmulatorOptions::Mode::Download, {ack, ack, {0x06, 0x02}, {'Z'}},
         "protocol violation in the PC's reply: expected the reply \"A\", got 0x5A 'Z'"},
        {"PC leaves", EmulatorOptions::Mode::Download, {ack, ack}, ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own directory, memory file and emulator, so a broken conversation
        // leaves nothing behind for the next one.
        test::TempDir dir;
        test::WriteBytes(dir / "memory.bin", Bytes(kReceiverMemorySize, 0x11));
        EmulatorOptions options;
        options.mode = c.mode;
        options.memory = dir / "memory.bin";
        ReceiverEmulator emulator(options);
        // "none" is expected by no case. It means that the receiver has not ended yet, and it also
        // fails the comparison below if Run returns without throwing.
        SharedText error("none");
        // Run needs a thread of its own because Play blocks this one while it waits for the
        // emulator's bytes. The lambda holds references to emulator and error, so the join must
        // come before either goes out of scope.
        std::thread receiver([&] {
            try {
                emulator.Run();
            } catch (const EmulatorViolation& e) {
                error.Set(e.what());
            } catch (const EmulatorLineClosed&) {
                error.Set("");
            }
        });
        {
            // The PC lives only in this block: its destructor closes the device before the join,
            // and the case with the empty error depends on that closing to end Run.
            FakePc pc(emulator.DevicePath());
            pc.Play(c.script);
            if (!c.error.empty()) {
                // Let the emulator read the last answer before the line goes.
                pollfd none{-1, 0, 0};
                // With no valid descriptor, poll is just a 10 ms sleep. The wait lasts at most
                // about a second and ends as soon as an outcome is set.
                for (int i = 0; i < 100 && error.Get() == "none"; ++i) poll(&none, 0, 10);
            }
        }
        receiver.join();
        EXPECT_EQ(error.Get(), c.error) << c.name;
        // Whether the PC misbehaved or left, the memory file must still hold the bytes written
        // before the run.
        EXPECT_EQ(test::ReadBytes(dir / "memory.bin"), Bytes(kReceiverMemorySize, 0x11)) << c.name;
    }
}

TEST(ReceiverEmulator, StallPoints) {
    const struct {
        const char* text;
        EmulatorOptions::StallPoint point;
        long index;
    } good[] = {{"boot", EmulatorOptions::StallPoint::Boot, 0},
                {"data:0", EmulatorOptions::StallPoint::Data, 0},
                {"request:96", EmulatorOptions::StallPoint::Request, 96}};
    // A point given without a number, as "boot", is expected to leave the index at 0.
    for (const auto& g : good) {
        EmulatorOptions options;
        ParseStallPoint(g.text, options);
        EXPECT_EQ(options.stallAt, g.point) << g.text;
        EXPECT_EQ(options.stallIndex, g.index) << g.text;
    }
    // In order: no text, no index, an empty index, a negative one, characters after the number, an
    // index on a point that takes none, and an unknown point.
    for (const char* bad : {"", "data", "data:", "data:-1", "data:1x", "boot:1", "block:3"}) {
        EmulatorOptions options;
        EXPECT_THROW(ParseStallPoint(bad, options), std::invalid_argument) << bad;
    }
}

TEST(ReceiverEmulator, RefusesAMemoryFileOfTheWrongSize) {
    test::TempDir dir;
    test::WriteBytes(dir / "short.bin", Bytes(1000));
    // Five bytes too many are enough: the expected message says "more than 1048576" and gives no
    // exact size for a file that is too long.
    test::WriteBytes(dir / "long.bin", Bytes(kReceiverMemorySize + 5));
    const struct {
        std::filesystem::path file;
        std::string error;
    } cases[] = {
        {dir / "short.bin", "short.bin holds 1000 bytes; a receiver's memory is 1048576"},
        {dir / "long.bin", "long.bin holds more than 1048576 bytes; a receiver's memory is 1048576"},
        {dir.path(), "cannot read " + dir.path().string() + ": Is a directory"},
        {dir / "missing.bin", "cannot open " + (dir / "missing.bin").string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        EmulatorOptions options;
        options.memory = c.file;
        try {
            ReceiverEmulator emulator{options};
            // Reached only when the constructor accepts the file. The refusal has to come from
            // there, before Run is ever called.
            ADD_FAILURE() << c.file << " was taken";
        } catch (const std::runtime_error& e) {
            // Only a part of the message is compared, so it may carry more text, such as the
            // directory in front of "short.bin".
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // A download may start from erased flash; only an upload needs the file.
    EmulatorOptions download;
    download.mode = EmulatorOptions::Mode::Download;
    download.memory = dir / "short.bin";
    // A memory file that is named is checked for a download too: the 1000-byte file is refused.
    EXPECT_THROW(ReceiverEmulator{download}, std::runtime_error);
}

}  // namespace
}  // namespace cv3
