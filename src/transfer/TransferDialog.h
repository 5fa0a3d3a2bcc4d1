// The two transfer dialogs without their window: the upload dialog `TfrmUpLoad` ("STB to PC") and
// the download dialog `TfrmDownload` ("PC to STB"), each owning its serial port `Comm1` and running
// its protocol machine on the GUI-thread loop until the transfer ends.
//
// The window is a `TransferView`: the exports and cv3 pass the one they show (a window, the terminal,
// nothing), so the run is the same whoever watches it. `ShowModal` opens the port, feeds every line
// event to the machine and returns when the machine has ended: completed, cancelled (`Cancel`,
// `CloseBox`, from a handler or timer running meanwhile) or failed. A failure is never silent: the
// port that cannot be opened, the device that goes away, a read or write error of the port and,
// when a silence limit is set, a receiver that sends nothing for that long all end the transfer
// through the view's error box, with what the PC was doing at the time.
//
// Where it runs: the machine answers on the port's event thread, where the byte arrives
// (TCommDelivery::EventThread), under the port's event lock; its time-outs (the upload's `Timer1`,
// the silence limit) are that thread's wait limit. The GUI thread only shows: the machine's view
// calls are posted to it without waiting (PostedTransferView.h) and played back on `view` in
// order, so the window sees every call the machine made, batched. Cancel and the close box reach the
// machine under the same lock.
//
// Thread-safety: GUI thread only, except CheckTimeouts; one dialog runs at a time (the boot-mark
// flags are library-wide).
#pragma once

#include "serial/CommInt.h"
#include "toolkit/GuiLoop.h"
#include "transfer/DownloadProtocol.h"
#include "transfer/PostedTransferView.h"
#include "transfer/TransferInFile.h"
#include "transfer/UploadProtocol.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cv3 {

// The device a port byte selects: 0 ... 3 are "Com1" ... "Com4"; any other value keeps `current`.
std::string DeviceNameOfPort(std::uint8_t Port, const std::string& current);
// The speed a speed byte selects: 0 ... 4 are br115200, br57600, br38400, br19200, br9600; any other
// value keeps `current`.
TBaudrate BaudRateOfSpeed(std::uint8_t Speed, TBaudrate current);

// Watches the line (benchmarks), on the thread that runs the machine (the port's event thread):
// `Arrived` as a received-characters event is handled, before anything is read; `Written` each time
// a Write has returned.
class TransferLineObserver {
public:
    virtual ~TransferLineObserver() = default;
    virtual void Arrived() = 0;
    virtual void Written(std::size_t size) = 0;
};

class TransferDialog {
public:
    virtual ~TransferDialog();
    TransferDialog(const TransferDialog&) = delete;
    TransferDialog& operator=(const TransferDialog&) = delete;

    // Set as in the window: "Com2", all nine events, no options, no flow control, 9600 bit/s; its
    // events are delivered on its event thread.
    TComm Comm1;

    // The device (a path, or "Com1" ...) and the speed; the port bytes of the exports map onto these.
    void SetPort(const std::string& deviceName, TBaudrate rate);
    void SelectPort(std::uint8_t Port, std::uint8_t Speed);

    // Ends a transfer in which nothing has arrived for `limit` (0, the default: never). Used where
    // nobody can press Cancel.
    void SetSilenceLimit(std::chrono::milliseconds limit) { silenceLimit_ = limit; }

    // Null for none; the observer must outlive the run.
    void SetLineObserver(TransferLineObserver* observer) { observer_ = observer; }

    // Runs the transfer with `view` as its window until it ends; returns how it ended.
    TransferOutcome ShowModal(TransferView& view);

    // Cancel (also Esc) and the close box, while ShowModal runs; nothing otherwise.
    void BitBtn1Click();
    void FormClose();

    // What the PC is doing, for messages ("receiving flash block 3 of 96 at offset 20480").
    std::string Activity();

    // Time as the time-outs see it: a steady clock unless a test sets its own. With a clock of its
    // own the event thread waits for line events only, and the test calls CheckTimeouts after moving
    // the clock.
    using Clock = std::chrono::steady_clock;
    void SetClock(std::function<Clock::time_point()> now) { clock_ = std::move(now); }
    // Any thread, while ShowModal runs: runs the time-outs that are due now; on the GUI thread it
    // also shows what they changed.
    void CheckTimeouts();

protected:
    TransferDialog();

    // A time-out of the dialog, kept by the event thread as its wait limit; for the machine, its
    // TransferTimer. `onTimer` runs every `interval` from the last start until stopped, on the event
    // thread (or in CheckTimeouts) as a handler of the machine (`Handle`). Start and Stop are the
    // machine's (under the event lock).
    class Deadline final : public TransferTimer {
    public:
        Deadline(TransferDialog& dialog, std::chrono::milliseconds interval, std::function<void()> onTimer);
        void SetInterval(std::chrono::milliseconds interval) { interval_ = interval; }
        void Start() override;
        void Stop() override { due_.reset(); }

    private:
        friend class TransferDialog;
        TransferDialog& dialog_;
        std::chrono::milliseconds interval_;
        std::function<void()> onTimer_;
        std::optional<Clock::time_point> due_;
    };

    // Makes the machine; may throw (a file that cannot be read), and then the port is not opened.
    virtual std::unique_ptr<TransferProtocol> CreateProtocol(TransferLine& line, TransferView& view) = 0;
    // The machine's reset once the port is open (FormShow, StartDownloadtoIRD).
    virtual void Started() = 0;
    // Time-outs so far, for messages.
    virtual int Retries() const { return 0; }
    // Stops what the machine's timers do once it has ended.
    virtual void Finished() {}

    // Runs a handler of the machine under the port's event lock; an error it raises ends the
    // transfer with that error.
    template <typename Handler>
    void Handle(Handler&& handler);
    // Ends a running transfer as failed with `reason` and what the PC was doing; false when it was
    // not running.
    bool Fail(const std::string& reason);

    std::unique_ptr<TransferProtocol> protocol_;

private:
    class Line;
    class ErrorRoute;

    Clock::time_point Now() const { return clock_ ? clock_() : Clock::now(); }
    // The event thread's wait limit: until the next deadline is due. Under the event lock.
    std::chrono::milliseconds WaitLimit() const;
    // Runs the deadlines that are due. Under the event lock.
    void RunDueTimeouts();

    std::chrono::milliseconds silenceLimit_{0};
    TransferLineObserver* observer_ = nullptr;
    std::function<Clock::time_point()> clock_;
    std::vector<Deadline*> deadlines_;
    Deadline silence_;
    // While ShowModal runs: its loop, the posted view and the view it plays back on.
    GuiLoop* loop_ = nullptr;
    PostedTransferView* posted_ = nullptr;
    TransferView* shown_ = nullptr;
    // The machine has ended (set under the event lock, read by the GUI thread's loop).
    std::atomic<bool> ended_{false};
    // A handler of the port is running on the event thread: the wait limit is asked afresh after it.
    bool dispatching_ = false;
};

class UploadDialog final : public TransferDialog {
public:
    UploadDialog();
    ~UploadDialog() override;

    // Port and speed by their bytes, and the output file; nothing is opened yet.
    void UploadDataFromIRD(std::uint8_t Port, std::uint8_t Speed, const std::filesystem::path& FileName);
    void SetFileName(const std::filesystem::path& FileName) { g_sFileName = FileName; }
    // The time-out of `Timer1`, 10000 ms unless changed (tests).
    void SetTimeout(std::chrono::milliseconds timeout) { Timer1.SetInterval(timeout); }

    // After ShowModal: whether this upload wrote the image file.
    bool ImageWritten() const { return imageWritten_; }

private:
    std::unique_ptr<TransferProtocol> CreateProtocol(TransferLine& line, TransferView& view) override;
    void Started() override;
    int Retries() const override;
    void Finished() override;

    UploadProtocol* upload_ = nullptr;
    Deadline Timer1;
    std::filesystem::path g_sFileName;
    bool imageWritten_ = false;
};

class DownloadDialog final : public TransferDialog {
public:
    DownloadDialog();
    ~DownloadDialog() override;

    // Port and speed by their bytes, and the file to send; nothing is opened yet.
    void DownloadDataToIRD(std::uint8_t Port, std::uint8_t Speed, const std::filesystem::path& FileName);
    void SetFileName(const std::filesystem::path& FileName) { FName = FileName; }

private:
    std::unique_ptr<TransferProtocol> CreateProtocol(TransferLine& line, TransferView& view) override;
    void Started() override;

    DownloadProtocol* download_ = nullptr;
    std::unique_ptr<TransferInFile> InFile;
    std::filesystem::path FName;
};

}  // namespace cv3
