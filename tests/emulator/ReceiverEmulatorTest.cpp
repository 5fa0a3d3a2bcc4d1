// The emulated receiver against a PC that breaks the conversation: each fault is named, and a PC
// that goes away is told apart from one that misbehaves.
#include "emulator/ReceiverEmulator.h"

#include "encoder/DownloadFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace cv3 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The PC's side: opens the device (with line settings of its own when `settings` changes them) and
// answers each byte received with the next script entry.
class FakePc {
public:
    // With no `settings` the line is used just as the emulator left it. Otherwise the current
    // attributes are read first and passed through the callback, so a case changes only the flags
    // it touches. O_NOCTTY keeps the opened device from becoming the test process's controlling
    // terminal.
    explicit FakePc(const std::string& device, const std::function<void(termios&)>& settings = {})
        : fd_(open(device.c_str(), O_RDWR | O_NOCTTY)) {
        if (!settings) return;
        termios t{};
        tcgetattr(fd_, &t);
        settings(t);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~FakePc() { Close(); }
    // May be called more than once: the descriptor is reset to -1, so a later call or the
    // destructor does not close a number that may by then belong to another file.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    // For each entry: receive one byte, then send the entry's bytes.
    void Play(const std::vector<Bytes>& script) {
        for (const Bytes& answer : script) {
            // The byte is consumed without looking at its value, since the script alone decides
            // the answer. An empty entry therefore swallows one byte and sends nothing.
            if (!Next()) return;
            if (!Send(answer)) return;
        }
    }
    // The PC's side of a whole download of `file`; `after` goes out once the closing request has
    // been answered. False when the receiver stopped first.
    bool Download(const Bytes& file, const Bytes& after) {
        // Unlike Play, this side has to understand the receiver: it follows the frames by their
        // STX (0x02) and ETX (0x03) bytes and serves whatever range is requested.
        const Bytes ack = {0x06};
        std::optional<std::uint8_t> b;
        while ((b = Next()) && *b != 0x02) {
        }
        // On entry `b` holds the STX. Each byte up to the ETX is acknowledged singly; the ETX
        // itself leaves the loop unanswered, because its ACK goes out on the next line together
        // with the STX of the PC's own frame.
        do {
            if (!b || !Send(ack)) return false;
        } while ((b = Next()) && *b != 0x03);
        // Each Next() takes the receiver's answer to the byte just sent, which keeps the two sides
        // in step. The answer to the final 0x03 is not read here; the search for the next STX
        // below skips it.
        if (!Send({0x06, 0x02}) || !Next() || !Send({'A'}) || !Next() || !Send({0x03})) return false;
        // Each pass serves one request. The loop ends at the closing request 'C', or with false
        // once a read or write fails.
        for (;;) {
            while ((b = Next()) && *b != 0x02) {
            }
            Bytes request;
            // `b` runs one byte ahead: it is received here but acknowledged at the start of the
            // next step. After two steps request[0] is the STX, request[1] the letter, and `b` a
            // third byte still waiting for its answer.
            for (int i = 0; i < 2 && b; ++i, b = Next()) {
                if (!Send(ack)) return false;
                request.push_back(*b);
            }
            // Must come before request[1] is read: if the line went early, `request` may hold
            // fewer than two bytes.
            if (!b) return false;
            if (request[1] == 'C') return Send(ack) && Send(after);
            // Adds request[2] to request[6], a two-byte size and a three-byte offset. The byte
            // after them is left in `b` and answered below with ACK and the STX that opens the
            // data.
            for (int i = 0; i < 5 && b; ++i, b = Next()) {
                if (!Send(ack)) return false;
                request.push_back(*b);
            }
            if (!b || !Send({0x06, 0x02})) return false;
            // Both numbers arrive high byte first. The bytes 10 00 0A 00 00 mean 0x1000 = 4096
            // bytes at offset 0x0A0000.
            std::size_t left = std::size_t{request[2]} << 8 | request[3];
            std::size_t offset = std::size_t{request[4]} << 16 | std::size_t{request[5]} << 8 | request[6];
            while (left > 0) {
                // A chunk has at most 128 bytes, and each waits for one byte from the receiver. A
                // request for 300 bytes goes out as 128, 128 and 44.
                const std::size_t n = std::min<std::size_t>(left, 128);
                if (!Next() || !Send(Bytes(file.begin() + offset, file.begin() + offset + n))) return false;
                offset += n;
                left -= n;
            }
            // The first Next() takes the answer to the last chunk, the second the answer to the
            // ETX. Leaving either unread would shift every later exchange by one byte.
            if (!Next() || !Send({0x03}) || !Next()) return false;
        }
    }

private:
    // The next byte from the receiver, or nothing when none came within 10 s or the line went.
    std::optional<std::uint8_t> Next() {
        pollfd p{fd_, POLLIN, 0};
        std::uint8_t b;
        // A timeout makes poll return 0. A line that went can still make poll return 1, so the
        // read must also deliver its one byte before `b` counts as received.
        if (poll(&p, 1, 10000) != 1 || read(fd_, &b, 1) != 1) return std::nullopt;
        return b;
    }
    // Empty input counts as sent, which script entries such as `{}` and an empty `after` rely on.
    // A partial write counts as failure.
    bool Send(const Bytes& bytes) { return bytes.empty() || write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()); }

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
    // Returns a copy made under the lock, so the caller can compare it while the receiver thread
    // stores a new text.
    std::string Get() const {
        const std::lock_guard lock(mutex_);
        return text_;
    }

private:
    // Guards text_ in both directions; mutable so that the const Get() can lock it.
    mutable std::mutex mutex_;
    std::string text_;
};

// One faulty conversation and the text it must end in. Cases that leave out the last two fields
// play the script over an unchanged line, with no particular speed demanded.
struct Case {
    const char* name;
    EmulatorOptions::Mode mode;
    std::vector<Bytes> script;  // after the boot frame
    std::string error;          // "" when the PC goes away
    // With 0 the expected line settings text lists five accepted speeds; with 115200 it names that
    // one alone.
    unsigned pcBaud = 0;
    std::function<void(termios&)> settings = {};
};

// Runs the emulator in its own thread against a scripted FakePc for each case, then compares the
// outcome and checks that the memory file was left alone.
TEST(ReceiverEmulator, NamesEachViolationOfThePc) {
    const Bytes ack = {0x06};
    const std::vector<Bytes> boot = {ack, ack, {0x06, 0x02}};
    // Each script entry answers one received byte, so its position decides which step goes wrong.
    // The announced size is four bytes, high byte first: 0, 6, 0x20, 0 is 0x62000 = 401408, while
    // 0, 1, 0, 0 is 65536. In the short data chunk, 31 of the 32 requested bytes are sent.
    const Case cases[] = {
        {"boot frame not acknowledged", EmulatorOptions::Mode::Upload, {{'X'}},
         "protocol violation in the boot frame: expected ACK for the boot frame's STX, got 0x58 'X'"},
        {"wrong image size", EmulatorOptions::Mode::Upload,
         {ack, ack, {0x06, 0x02}, {'D'}, {0}, {1}, {0}, {0}, {0x03}},
         "protocol violation in the transfer announcement: the PC announced 65536 bytes, the receiver sends 401408"},
        {"first request not the EEPROM block", EmulatorOptions::Mode::Upload,
         {ack, ack, {0x06, 0x02}, {'D'}, {0}, {6}, {0x20}, {0}, {0x03}, {0x02}, {'B'}, {0x03}, {0x10}, {0}, {0x0A},
          {0}, {0}, {0x03}},
         "protocol violation in request 0: expected the request for 8192 bytes at 0x0, got the request for 4096 "
         "bytes at 0xA0000"},
        {"closing frame before the blocks", EmulatorOptions::Mode::Upload,
         {ack, ack, {0x06, 0x02}, {'D'}, {0}, {6}, {0x20}, {0}, {0x03}, {0x02}, {'C'}},
         "protocol violation in request 0: expected the request for 8192 bytes at 0x0, got the closing frame"},
        {"announcement a byte short", EmulatorOptions::Mode::Upload, {ack, ack, {0x06, 0x02}, {'D'}, {0}, {6}, {0x20}},
         "protocol violation in the transfer announcement: expected a byte of the announced size, got nothing: the "
         "PC sent nothing for 200 ms"},
        {"data chunk a byte short", EmulatorOptions::Mode::Download,
         {ack, ack, {0x06, 0x02}, {'A'}, {0x03}, {}, ack, ack, ack, ack, ack, ack, ack, {0x06, 0x02}, Bytes(31, 0)},
         "protocol violation in request 0 (32 bytes at offset 0): expected a byte of the requested data, got "
         "nothing: the PC sent nothing for 200 ms"},
        {"two stop bits and hardware flow control", EmulatorOptions::Mode::Download, {ack},
         "protocol violation in the PC's line settings: expected raw 8N1 without flow control at 115200, 57600, "
         "38400, 19200 or 9600 bit/s, got 2 stop bits, hardware flow control",
         0, [](termios& t) { t.c_cflag |= CSTOPB | CRTSCTS; }},
        // Line editing holds the boot frame back from the PC (or echoes it): it never answers.
        {"line left cooked", EmulatorOptions::Mode::Upload, {},
         "protocol violation in the PC's line settings: expected raw 8N1 without flow control at 115200, 57600, "
         "38400, 19200 or 9600 bit/s, got software flow control, not raw (line editing, echo or signals), not raw "
         "(bytes translated)",
         0, [](termios& t) {
             // IXON gives the software flow control part of the expected text, ICANON and ECHO the
             // line editing part, and ICRNL the translated bytes.
             t.c_iflag |= IXON | ICRNL;
             t.c_lflag |= ICANON | ECHO;
         }},
        {"another speed", EmulatorOptions::Mode::Download, {ack},
         "protocol violation in the PC's line settings: expected raw 8N1 without flow control at 115200 bit/s, got "
         "9600 bit/s",
         115200, [](termios& t) { cfsetspeed(&t, B9600); }},
        {"download reply", EmulatorOptions::Mode::Download, {ack, ack, {0x06, 0x02}, {'Z'}},
         "protocol violation in the PC's reply: expected the reply \"A\", got 0x5A 'Z'"},
        {"PC leaves", EmulatorOptions::Mode::Download, {ack, ack}, ""},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::WriteBytes(dir / "memory.bin", Bytes(kReceiverMemorySize, 0x11));
        EmulatorOptions options;
        options.mode = c.mode;
        options.memory = dir / "memory.bin";
        // Cases that end in silence have to wait for the emulator to give up, so a short setting
        // keeps them quick.
        options.pcTimeout = 100ms;
        options.pcBaud = c.pcBaud;
        ReceiverEmulator emulator(options);
        // Starts as "none", which differs from every expected outcome. A Run() that returns
        // normally, or has not ended yet, therefore cannot pass for a PC that went away, whose
        // outcome is "".
        SharedText error("none");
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
            // The inner scope closes the PC's side before the join below. For the case where the
            // PC leaves, that close is itself the event under test.
            FakePc pc(emulator.DevicePath(), c.settings);
            pc.Play(c.script);
            if (!c.error.empty()) {
                // Let the emulator read the last answer before the line goes.
                pollfd none{-1, 0, 0};
                // Waits up to 100 times 10 ms, about a second, and stops as soon as an outcome is
                // there. poll with no descriptors serves as the sleep. Cases expecting "" skip
                // this, since their outcome comes only from the close.
                for (int i = 0; i < 100 && error.Get() == "none"; ++i) poll(&none, 0, 10);
            }
        }
        receiver.join();
        EXPECT_EQ(error.Get(), c.error) << c.name;
        // A conversation that broke off must not alter the memory file, in either mode.
        EXPECT_EQ(test::ReadBytes(dir / "memory.bin"), Bytes(kReceiverMemorySize, 0x11)) << c.name;
    }
}

// Plays the same complete download twice, once ending cleanly and once with a stray 0x55 after the
// closing request. The stray byte must also prevent the memory file from being written.
TEST(ReceiverEmulator, ABytePastTheClosingRequestIsAViolation) {
    const Bytes section = {1, 2, 3, 4, 5};
    const Bytes file = BuildDownloadFile(0x12345000, 0x12345FFF, 3, {{0x10, SectionType::Flash, true, section}});
    for (const Bytes& after : {Bytes{}, Bytes{0x55}}) {
        test::TempDir dir;
        EmulatorOptions options;
        options.mode = EmulatorOptions::Mode::Download;
        // This file is not created beforehand, so its existence afterwards shows whether the
        // emulator stored the download.
        options.memory = dir / "memory.bin";
        ReceiverEmulator emulator(options);
        // Needs no lock, unlike the polled SharedText above: it is read only after the join.
        std::string error;
        std::thread receiver([&] {
            try {
                emulator.Run();
            } catch (const std::exception& e) {
                error = e.what();
            }
        });
        {
            FakePc pc(emulator.DevicePath());
            EXPECT_TRUE(pc.Download(file, after));
            // The receiver keeps the line up until the PC closes: a stray byte is read before then.
            pollfd none{-1, 0, 0};
            poll(&none, 0, 200);
        }
        receiver.join();
        if (after.empty()) {
            EXPECT_EQ(error, "");
            // The section was compressed and addressed to 0x10, so finding its first byte, 1,
            // there shows that it was unpacked and placed.
            EXPECT_EQ(test::ReadBytes(dir / "memory.bin")[0x10], 1);
        } else {
            EXPECT_EQ(error,
                      "protocol violation in the end, after the closing request: expected nothing more, got 0x55 'U'");
            EXPECT_FALSE(std::filesystem::exists(dir / "memory.bin"));
        }
    }
}

TEST(ReceiverEmulator, StallPoints) {
    // Without an index, as in "boot", the parsed index is 0.
    const struct {
        const char* text;
        EmulatorOptions::StallPoint point;
        long index;
    } good[] = {{"boot", EmulatorOptions::StallPoint::Boot, 0},
                {"data:0", EmulatorOptions::StallPoint::Data, 0},
                {"request:96", EmulatorOptions::StallPoint::Request, 96}};
    for (const auto& g : good) {
        EmulatorOptions options;
        ParseStallPoint(g.text, options);
        EXPECT_EQ(options.stallAt, g.point) << g.text;
        EXPECT_EQ(options.stallIndex, g.index) << g.text;
    }
    // "data" needs a whole, non-negative number with nothing after it, "boot" takes no index, and
    // unknown names are refused.
    for (const char* bad : {"", "data", "data:", "data:-1", "data:1x", "boot:1", "block:3"}) {
        EmulatorOptions options;
        EXPECT_THROW(ParseStallPoint(bad, options), std::invalid_argument) << bad;
    }
}

TEST(ReceiverEmulator, RefusesAMemoryFileOfTheWrongSize) {
    test::TempDir dir;
    test::WriteBytes(dir / "short.bin", Bytes(1000));
    test::WriteBytes(dir / "long.bin", Bytes(kReceiverMemorySize + 5));
    // The mode stays at its default here, in which a missing file is refused as well as one of the
    // wrong size.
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
            ADD_FAILURE() << c.file << " was taken";
        } catch (const std::runtime_error& e) {
            // Searches for the text instead of comparing it whole, because the first two cases
            // give only the file's name and not its temporary directory.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // A download may start from erased flash; only an upload needs the file.
    EmulatorOptions download;
    download.mode = EmulatorOptions::Mode::Download;
    download.memory = dir / "short.bin";
    // A file that exists must still have the right size, even for a download.
    EXPECT_THROW(ReceiverEmulator{download}, std::runtime_error);
}

}  // namespace
}  // namespace cv3
