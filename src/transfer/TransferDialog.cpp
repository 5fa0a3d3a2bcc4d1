#include "transfer/TransferDialog.h"

#include "toolkit/OutputDirectory.h"
#include "transfer/PermissionHint.h"
#include "toolkit/GuiLoop.h"
#include "toolkit/GuiThreadCheck.h"
#include "toolkit/Messages.h"

#include <algorithm>
#include <exception>

namespace cv3 {

std::string DeviceNameOfPort(std::uint8_t Port, const std::string& current) {
    return Port <= 3 ? "Com" + std::to_string(Port + 1) : current;
}

TBaudrate BaudRateOfSpeed(std::uint8_t Speed, TBaudrate current) {
    static constexpr TBaudrate kSpeeds[] = {br115200, br57600, br38400, br19200, br9600};
    return Speed < std::size(kSpeeds) ? kSpeeds[Speed] : current;
}

namespace {
constexpr std::chrono::milliseconds kSilenceCheck{1000};
}  // namespace

// The machine's line: the dialog's port.
class TransferDialog::Line final : public TransferLine {
public:
    Line(TComm& comm, TransferLineObserver* observer) : comm_(comm), observer_(observer) {}
    void Write(const std::uint8_t* data, std::size_t size) override {
        // A write that times out is not examined: the receiver's silence then brings the time-out,
        // which is the one way a lost answer is noticed.
        if (size == 0) return;
        comm_.Write(data, static_cast<int>(size));
        if (observer_) observer_->Written(size);
    }
    std::size_t Read(std::uint8_t* data, std::size_t size) override {
        return static_cast<std::size_t>(comm_.Read(data, static_cast<int>(size)));
    }
    void Close() override { comm_.Close(); }

private:
    TComm& comm_;
    TransferLineObserver* observer_;
};

// While a transfer runs, the errors the loop shows (a handler of the port failed, the device went
// away) are the transfer's: they end it through its own error box instead of a box of their own.
// Everything else goes to the sink that was in force before, taken before this one is installed:
// with none installed that is the default sink, never this one (which would call itself).
class TransferDialog::ErrorRoute final : public MessageSink {
public:
    explicit ErrorRoute(TransferDialog& dialog)
        : dialog_(dialog), previous_(Messages()), installed_(SetMessageSink(this)) {}
    ~ErrorRoute() override { SetMessageSink(installed_); }
    ErrorRoute(const ErrorRoute&) = delete;
    ErrorRoute& operator=(const ErrorRoute&) = delete;

    void ErrorBox(std::string_view text) override {
        if (dialog_.protocol_ && !dialog_.protocol_->Ended())
            dialog_.Fail(std::string(text));
        else
            previous_.ErrorBox(text);
    }
    void WarningBox(std::string_view text) override { previous_.WarningBox(text); }
    void Note(std::string_view text) override { previous_.Note(text); }

private:
    TransferDialog& dialog_;
    MessageSink& previous_;
    MessageSink* installed_;  // what SetMessageSink gets back: null for the default
};

TransferDialog::TransferDialog() {
    Comm1.SetMonitorEvents(kAllCommEvents);
    Comm1.SetOptions(0);
    Comm1.SetFlowControl(fcNone);
    // The last byte's time is noted per event and looked at now and then: restarting a timer for
    // every byte would cost the answer time.
    silence_.OnTimer = [this] {
        if (std::chrono::steady_clock::now() - lastReceived_ < silenceLimit_) return;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(silenceLimit_).count();
        Fail("the receiver has sent nothing for " +
             (seconds > 0 ? std::to_string(seconds) + " s" : std::to_string(silenceLimit_.count()) + " ms"));
    };
}

TransferDialog::~TransferDialog() { Comm1.OnRxChar = nullptr; }

void TransferDialog::SetPort(const std::string& deviceName, TBaudrate rate) {
    Comm1.SetDeviceName(deviceName);
    Comm1.SetBaudRate(rate);
}

void TransferDialog::SelectPort(std::uint8_t Port, std::uint8_t Speed) {
    SetPort(DeviceNameOfPort(Port, Comm1.DeviceName()), BaudRateOfSpeed(Speed, Comm1.BaudRate()));
}

template <typename Handler>
void TransferDialog::Handle(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void TransferDialog::Fail(const std::string& reason) {
    if (!protocol_ || protocol_->Ended()) return;
    std::string context = " (while " + protocol_->Activity();
    if (const int retries = Retries(); retries > 0)
        context += ", after " + std::to_string(retries) + (retries == 1 ? " retry" : " retries");
    // The port's texts end in a space; the context follows after exactly one.
    const std::size_t end = reason.find_last_not_of(' ');
    protocol_->Abandon(reason.substr(0, end == std::string::npos ? 0 : end + 1) + context + ")");
}

TransferOutcome TransferDialog::ShowModal(TransferView& view) {
    ExpectGuiThread("TransferDialog::ShowModal");
    Line line(Comm1, observer_);
    try {
        protocol_ = CreateProtocol(line, view);
    } catch (const std::exception& e) {
        // Nothing was opened: the receiver is never sent anything.
        view.ErrorBox(e.what());
        view.Close();
        return {TransferOutcome::State::Failed, e.what()};
    }
    ErrorRoute route(*this);
    try {
        Comm1.Open();
    } catch (const ECommError& e) {
        const std::string path = Comm1.DevicePath();
        const std::string hint = PermissionHint(e, path);
        protocol_->Abandon(std::string(e.what()) + PortErrorMeaning(e) + "\rPort: " + Comm1.DeviceName() +
                           (path == Comm1.DeviceName() ? "" : " (" + path + ")") + (hint.empty() ? "" : "\r" + hint));
    }
    if (!protocol_->Ended()) {
        Comm1.OnRxChar = [this](TCustomComm&, int count) {
            if (observer_) observer_->Arrived();
            lastReceived_ = std::chrono::steady_clock::now();
            Handle([&] { protocol_->Comm1RxChar(count); });
        };
        Started();
        if (silenceLimit_.count() > 0) {
            lastReceived_ = std::chrono::steady_clock::now();
            silence_.SetInterval(static_cast<int>(std::min<std::chrono::milliseconds>(silenceLimit_, kSilenceCheck).count()));
            silence_.Restart();
        }
        Gui().RunUntil([this] { return protocol_->Ended(); });
    }
    silence_.SetEnabled(false);
    Comm1.OnRxChar = nullptr;
    Comm1.Close();
    Finished();
    return protocol_->Outcome();
}

void TransferDialog::BitBtn1Click() {
    ExpectGuiThread("TransferDialog::BitBtn1Click");
    if (protocol_) protocol_->BitBtn1Click();
}

void TransferDialog::FormClose() {
    ExpectGuiThread("TransferDialog::FormClose");
    if (protocol_) protocol_->FormClose();
}

std::string TransferDialog::Activity() const { return protocol_ ? protocol_->Activity() : "not started"; }

// The upload's time-out: `Timer1`.
class UploadDialog::Timer final : public TransferTimer {
public:
    explicit Timer(TTimer& timer) : timer_(timer) {}
    void Start() override { timer_.Restart(); }
    void Stop() override { timer_.SetEnabled(false); }

private:
    TTimer& timer_;
};

UploadDialog::UploadDialog() : timerSeam_(std::make_unique<Timer>(Timer1)) {
    Timer1.SetInterval(10000);
    Timer1.OnTimer = [this] {
        Handle([this] { upload_->Timer1Timer(); });
    };
}

UploadDialog::~UploadDialog() = default;

void UploadDialog::UploadDataFromIRD(std::uint8_t Port, std::uint8_t Speed, const std::filesystem::path& FileName) {
    g_sFileName = FileName;
    SelectPort(Port, Speed);
}

std::unique_ptr<TransferProtocol> UploadDialog::CreateProtocol(TransferLine& line, TransferView& view) {
    imageWritten_ = false;
    // Found out now rather than after the whole transfer, when the image would be lost.
    RequireWritableDirectory(g_sFileName);
    auto protocol = std::make_unique<UploadProtocol>(line, view, *timerSeam_, g_sFileName);
    upload_ = protocol.get();
    return protocol;
}

void UploadDialog::Started() { upload_->FormShow(); }

int UploadDialog::Retries() const { return upload_ ? upload_->RetryCnt() : 0; }

void UploadDialog::Finished() {
    Timer1.SetEnabled(false);
    imageWritten_ = upload_->ImageWritten();
}

DownloadDialog::DownloadDialog() = default;
DownloadDialog::~DownloadDialog() = default;

void DownloadDialog::DownloadDataToIRD(std::uint8_t Port, std::uint8_t Speed, const std::filesystem::path& FileName) {
    FName = FileName;
    SelectPort(Port, Speed);
}

std::unique_ptr<TransferProtocol> DownloadDialog::CreateProtocol(TransferLine& line, TransferView& view) {
    // Opened before the port: a file that cannot be read is never half sent.
    InFile = std::make_unique<TransferInFile>(FName);
    auto protocol = std::make_unique<DownloadProtocol>(line, view, *InFile);
    download_ = protocol.get();
    return protocol;
}

void DownloadDialog::Started() { download_->StartDownloadtoIRD(); }

}  // namespace cv3
