// The three small interfaces the upload and download protocol machines act through, and the outcome
// they end with.
//
// The machines are pure: they take one event at a time (bytes that have arrived, a timer tick,
// Cancel) and do everything else through a `TransferLine` (the serial port), a `TransferView` (the
// transfer window: three labels, the progress bar, the error box) and, for the upload, a
// `TransferTimer` (its time-out). The dialogs plug the serial port, the toolkit's timer and a window,
// the terminal or nothing into them; tests plug scripts.
//
// Thread-safety: none of these is called by two threads at once. The machines run where the serial
// port delivers its events, on its event thread, under the port's event lock (TransferDialog.h);
// the dialog's view posts the calls on to the GUI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cv3 {

// Framing bytes shared by both conversations.
inline constexpr std::uint8_t kSTX = 0x02;
inline constexpr std::uint8_t kETX = 0x03;
inline constexpr std::uint8_t kACK = 0x06;
inline constexpr std::uint8_t kBootMark = 0x40;  // '@', sent inside the receiver's boot frame

// Bytes taken from the port per received-characters event, at most.
inline constexpr int kRxChunk = 128;

// The serial line.
class TransferLine {
public:
    virtual ~TransferLine() = default;
    // Sends `size` bytes (0 sends nothing). The protocols do not examine the result.
    virtual void Write(const std::uint8_t* data, std::size_t size) = 0;
    // Takes up to `size` bytes that have already arrived, without waiting; returns how many.
    virtual std::size_t Read(std::uint8_t* data, std::size_t size) = 0;
    // Closes the port. The machines call it at most once and use the line no more afterwards.
    virtual void Close() = 0;
};

// The transfer window. Texts are the system's own; a CR (byte 13) inside an error text is a line
// break.
class TransferView {
public:
    virtual ~TransferView() = default;
    virtual void SetLabel1(std::string_view text) = 0;  // status line
    virtual void SetLabel2(std::string_view text) = 0;  // "[k/98]" (upload), "[offset/size]" (download)
    virtual void SetLabel3(std::string_view text) = 0;  // the upload's retry line
    // 0 ... 100; called only when the whole percentage changes.
    virtual void SetProgress(int percent) = 0;
    // The modal error box. It may block until the user dismisses it.
    virtual void ErrorBox(std::string_view text) = 0;
    // A note that is never a box (something the system adds, such as bytes served beyond a file's end).
    virtual void Warning(std::string_view text) = 0;
    // The dialog closes: its modal run ends. Called at most once.
    virtual void Close() = 0;
};

// The upload's time-out timer (`Timer1`). Its tick comes back as the machine's `Timer1Timer`.
class TransferTimer {
public:
    virtual ~TransferTimer() = default;
    virtual void Start() = 0;  // starts a fresh interval, also when already running
    virtual void Stop() = 0;
};

// How a transfer ended. `message` is empty after a completion without remarks; otherwise it says
// what happened (the error shown, why it was cancelled, or the warning of a completion).
struct TransferOutcome {
    enum class State { Running, Completed, Failed, Cancelled };
    State state = State::Running;
    std::string message;
};

}  // namespace cv3
