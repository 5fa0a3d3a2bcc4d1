// The receiver emulator's end of the line: the controlling side of a pseudo-terminal whose other
// side the PC opens as its serial device, one byte at a time, with an optional line model.
//
// Line model (`paceBaud` > 0): every byte, whichever side sends it, costs one byte-time (10 bits at
// that speed) before the other side sees it, as on a real line; unpaced, bytes pass at once.
//
// The line model and the waits are shared (EmulatorLine.cpp); the pseudo-terminal itself is the
// platform's (EmulatorLine.posix.cpp).
//
// Thread-safety: one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace cv3 {

// The PC closed its end (or never came and the wait was stopped).
class EmulatorLineClosed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The wait was stopped (Ctrl-C).
class EmulatorStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The PC sent nothing for the receive limit.
class EmulatorPcSilent : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The PC's line settings, as far as the emulator checks them.
struct EmulatorPcLine {
    unsigned dataBits = 8;
    bool parity = false;
    bool twoStopBits = false;
    bool hardwareFlow = false;  // RTS/CTS
    bool softwareFlow = false;  // XON/XOFF in either direction
    bool lineEditing = false;   // line editing, echo or signals: not raw
    bool translates = false;    // bytes changed on the way in or out: not raw
};

class EmulatorLine {
public:
    // Opens a new pseudo-terminal in raw mode, 8 data bits, no parity. Throws std::runtime_error.
    // `stopRequested` is asked at least every 100 ms while the line waits.
    // `onSent`, when set, is called as each byte has been written.
    EmulatorLine(unsigned paceBaud, std::function<bool()> stopRequested, std::function<void()> onSent = {});
    ~EmulatorLine();
    EmulatorLine(const EmulatorLine&) = delete;
    EmulatorLine& operator=(const EmulatorLine&) = delete;

    // The device the PC opens ("/dev/pts/N").
    const std::string& DevicePath() const { return path_; }

    // Waits until the PC has opened the device. Throws EmulatorStopped.
    void WaitForPc();
    // Sends one byte. Throws EmulatorLineClosed when the PC has gone.
    void Send(std::uint8_t byte);
    // Receives one byte, waiting at most the receive limit (none while 0). Throws EmulatorLineClosed,
    // EmulatorStopped or EmulatorPcSilent.
    std::uint8_t Receive();
    void SetReceiveLimit(std::chrono::milliseconds limit) { receiveLimit_ = limit; }
    // The PC's line settings as the terminal holds them, once it has opened (and set) its end.
    EmulatorPcLine PcSettings() const;
    // Their speed in bits per second (0 when it cannot be read).
    unsigned PcSpeed() const;
    // Whether a byte from the PC is waiting now.
    bool Pending();
    // A byte lost on the line: it costs its time and never arrives.
    void Lose();
    // Waits `span` (a stalled receiver), still answering Ctrl-C.
    void Stall(std::chrono::milliseconds span);
    // Keeps the line up until the PC has closed it, at most `limit`; returns the first byte the PC
    // still sent meanwhile (the rest is dropped), or nothing. A pseudo-terminal throws away what its
    // closed side has not read yet, so leaving at once could take the PC's last answer with it.
    std::optional<std::uint8_t> Linger(std::chrono::milliseconds limit);

private:
    using Clock = std::chrono::steady_clock;
    // The longest a wait goes without asking `stopRequested`.
    static constexpr std::chrono::milliseconds kStopCheck{100};

    // Advances the line model by one byte-time from `from` and waits until then.
    void Pace(Clock::time_point from);
    // Waits for input; false when `limit` passed first.
    bool WaitReadable(std::chrono::milliseconds limit);
    // Reads what has arrived into the empty buffer (nothing when nothing has). Throws
    // EmulatorLineClosed.
    void FillBuffer();

    int master_ = -1;  // the controlling side's descriptor
    std::string path_;
    std::chrono::nanoseconds byteTime_{0};
    std::chrono::milliseconds receiveLimit_{0};
    Clock::time_point lineClock_{};
    std::function<bool()> stopRequested_;
    std::function<void()> onSent_;
    std::uint8_t buffer_[512];
    std::size_t bufferStart_ = 0;
    std::size_t bufferEnd_ = 0;
    Clock::time_point bufferArrival_{};
};

}  // namespace cv3
