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
// Thread-safety: GUI thread only; one dialog runs at a time (the boot-mark flags are library-wide).
#pragma once

#include "serial/CommInt.h"
#include "transfer/DownloadProtocol.h"
#include "transfer/TransferInFile.h"
#include "transfer/UploadProtocol.h"
#include "toolkit/Timer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace cv3 {

// The device a port byte selects: 0 ... 3 are "Com1" ... "Com4"; any other value keeps `current`.
std::string DeviceNameOfPort(std::uint8_t Port, const std::string& current);
// The speed a speed byte selects: 0 ... 4 are br115200, br57600, br38400, br19200, br9600; any other
// value keeps `current`.
TBaudrate BaudRateOfSpeed(std::uint8_t Speed, TBaudrate current);

// Watches the line (benchmarks), on the GUI thread: `Arrived` as a received-characters event is
// handled, before anything is read; `Written` each time a Write has returned.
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

    // Set as in the window: "Com2", all nine events, no options, no flow control, 9600 bit/s.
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
    std::string Activity() const;

protected:
    TransferDialog();

    // Makes the machine; may throw (a file that cannot be read), and then the port is not opened.
    virtual std::unique_ptr<TransferProtocol> CreateProtocol(TransferLine& line, TransferView& view) = 0;
    // The machine's reset once the port is open (FormShow, StartDownloadtoIRD).
    virtual void Started() = 0;
    // Time-outs so far, for messages.
    virtual int Retries() const { return 0; }
    // Stops what the machine's timers do once it has ended.
    virtual void Finished() {}

    // Runs a handler of the machine; an error it raises ends the transfer with that error.
    template <typename Handler>
    void Handle(Handler&& handler);
    // Ends the transfer as failed with `reason` and what the PC was doing.
    void Fail(const std::string& reason);

    std::unique_ptr<TransferProtocol> protocol_;

private:
    class Line;
    class ErrorRoute;

    std::chrono::milliseconds silenceLimit_{0};
    std::chrono::steady_clock::time_point lastReceived_{};
    TransferLineObserver* observer_ = nullptr;
    TTimer silence_;
};

class UploadDialog final : public TransferDialog {
public:
    UploadDialog();
    ~UploadDialog() override;

    // Port and speed by their bytes, and the output file; nothing is opened yet.
    void UploadDataFromIRD(std::uint8_t Port, std::uint8_t Speed, const std::filesystem::path& FileName);
    void SetFileName(const std::filesystem::path& FileName) { g_sFileName = FileName; }
    // The time-out of `Timer1`, 10000 ms unless changed (tests).
    void SetTimeout(std::chrono::milliseconds timeout) { Timer1.SetInterval(static_cast<int>(timeout.count())); }

    // After ShowModal: whether this upload wrote the image file.
    bool ImageWritten() const { return imageWritten_; }

private:
    class Timer;

    std::unique_ptr<TransferProtocol> CreateProtocol(TransferLine& line, TransferView& view) override;
    void Started() override;
    int Retries() const override;
    void Finished() override;

    UploadProtocol* upload_ = nullptr;
    std::unique_ptr<Timer> timerSeam_;
    TTimer Timer1;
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
