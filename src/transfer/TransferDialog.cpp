#include "transfer/TransferDialog.h"

#include "toolkit/OutputDirectory.h"
#include "transfer/PermissionHint.h"
#include "toolkit/GuiLoop.h"
#include "toolkit/GuiThreadCheck.h"
#include "toolkit/Messages.h"
#include "toolkit/ScopeExit.h"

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

// While a transfer runs, the errors the loop shows (a handler of the port failed) are the
// transfer's: they end it through its own error box instead of a box of their own. Everything else
// goes to the sink that was in force before, taken before this one is installed: with none
// installed that is the default sink, never this one (which would call itself).
class TransferDialog::ErrorRoute final : public MessageSink {
public:
    explicit ErrorRoute(TransferDialog& dialog)
        : dialog_(dialog), previous_(Messages()), installed_(SetMessageSink(this)) {}
    ~ErrorRoute() override { SetMessageSink(installed_); }
    ErrorRoute(const ErrorRoute&) = delete;
    ErrorRoute& operator=(const ErrorRoute&) = delete;

    void ErrorBox(std::string_view text) override {
        if (!dialog_.Fail(std::string(text))) previous_.ErrorBox(text);
    }
    void WarningBox(std::string_view text) override { previous_.WarningBox(text); }
    void Note(std::string_view text) override { previous_.Note(text); }

private:
    TransferDialog& dialog_;
    MessageSink& previous_;
    MessageSink* installed_;  // what SetMessageSink gets back: null for the default
};

TransferDialog::Deadline::Deadline(TransferDialog& dialog, std::chrono::milliseconds interval,
                                   std::function<void()> onTimer)
    : dialog_(dialog), interval_(interval), onTimer_(std::move(onTimer)) {
    dialog_.deadlines_.push_back(this);
}

void TransferDialog::Deadline::Start() {
    due_ = dialog_.Now() + interval_;
    // A handler's start is seen when its handler returns; any other makes the thread look again.
    if (!dialog_.dispatching_) dialog_.Comm1.Rewait();
}

TransferDialog::TransferDialog()
    : silence_(*this, std::chrono::milliseconds(0), [this] {
          const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(silenceLimit_).count();
          Fail("the receiver has sent nothing for " +
               (seconds > 0 ? std::to_string(seconds) + " s" : std::to_string(silenceLimit_.count()) + " ms"));
      }) {
    Comm1.SetMonitorEvents(kAllCommEvents);
    Comm1.SetOptions(0);
    Comm1.SetFlowControl(fcNone);
    Comm1.SetDelivery(TCommDelivery::EventThread);
}

TransferDialog::~TransferDialog() = default;

void TransferDialog::SetPort(const std::string& deviceName, TBaudrate rate) {
    Comm1.SetDeviceName(deviceName);
    Comm1.SetBaudRate(rate);
}

void TransferDialog::SelectPort(std::uint8_t Port, std::uint8_t Speed) {
    SetPort(DeviceNameOfPort(Port, Comm1.DeviceName()), BaudRateOfSpeed(Speed, Comm1.BaudRate()));
}

template <typename Handler>
void TransferDialog::Handle(Handler&& handler) {
    std::lock_guard lock(Comm1.EventLock());
    try {
        handler();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    // The GUI thread's loop looks again once the machine has ended.
    if (protocol_ && protocol_->Ended() && !ended_.exchange(true) && loop_) loop_->Wake();
}

bool TransferDialog::Fail(const std::string& reason) {
    std::lock_guard lock(Comm1.EventLock());
    if (!protocol_ || protocol_->Ended()) return false;
    std::string context = " (while " + protocol_->Activity();
    if (const int retries = Retries(); retries > 0)
        context += ", after " + std::to_string(retries) + (retries == 1 ? " retry" : " retries");
    // The port's texts end in a space; the context follows after exactly one.
    const std::size_t end = reason.find_last_not_of(' ');
    Handle([&] { protocol_->Abandon(reason.substr(0, end == std::string::npos ? 0 : end + 1) + context + ")"); });
    return true;
}

std::chrono::milliseconds TransferDialog::WaitLimit() const {
    // A test's clock moves only when the test says so; it then calls CheckTimeouts.
    if (clock_) return kWaitForever;
    std::optional<Clock::time_point> next;
    for (const Deadline* deadline : deadlines_)
        if (deadline->due_ && (!next || *deadline->due_ < *next)) next = deadline->due_;
    if (!next) return kWaitForever;
    // Rounded up: a wait that ends just before the deadline would only have to wait again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

void TransferDialog::RunDueTimeouts() {
    for (Deadline* deadline : deadlines_) {
        const Clock::time_point now = Now();
        if (!deadline->due_ || *deadline->due_ > now) continue;
        // The next interval counts from this tick; the tick may stop or restart it.
        deadline->due_ = now + deadline->interval_;
        Handle(deadline->onTimer_);
    }
}

void TransferDialog::CheckTimeouts() {
    {
        std::lock_guard lock(Comm1.EventLock());
        RunDueTimeouts();
    }
    if (loop_ && loop_->IsGuiThread() && posted_) posted_->PlayBack(*shown_);
}

TransferOutcome TransferDialog::ShowModal(TransferView& view) {
    ExpectGuiThread("TransferDialog::ShowModal");
    GuiLoop& loop = Gui();
    Line line(Comm1, observer_);
    PostedTransferView posted(loop);
    try {
        protocol_ = CreateProtocol(line, posted);
    } catch (const std::exception& e) {
        // Nothing was opened: the receiver is never sent anything.
        view.ErrorBox(e.what());
        view.Close();
        return {TransferOutcome::State::Failed, e.what()};
    }
    ErrorRoute route(*this);
    ended_ = false;
    {
        // Nothing the event thread reports is handled before the machine has been reset.
        std::lock_guard lock(Comm1.EventLock());
        loop_ = &loop;
        posted_ = &posted;
        shown_ = &view;
        Comm1.OnRxChar = [this](TCustomComm&, int count) {
            dispatching_ = true;
            if (observer_) observer_->Arrived();
            if (silenceLimit_.count() > 0) silence_.Start();
            Handle([&] { protocol_->Comm1RxChar(count); });
            dispatching_ = false;
        };
        Comm1.OnDeviceGone = [this](TCustomComm&, const ECommError& error) { Fail(error.what()); };
        Comm1.WaitLimit = [this] { return WaitLimit(); };
        Comm1.OnIdle = [this](TCustomComm&) {
            dispatching_ = true;
            RunDueTimeouts();
            dispatching_ = false;
        };
        try {
            Comm1.Open();
        } catch (const ECommError& e) {
            const std::string path = Comm1.DevicePath();
            const std::string hint = PermissionHint(e, path);
            Handle([&] {
                protocol_->Abandon(std::string(e.what()) + PortErrorMeaning(e) + "\rPort: " + Comm1.DeviceName() +
                                   (path == Comm1.DeviceName() ? "" : " (" + path + ")") +
                                   (hint.empty() ? "" : "\r" + hint));
            });
        }
        if (!protocol_->Ended()) {
            Handle([&] { Started(); });
            silence_.SetInterval(silenceLimit_);
            if (silenceLimit_.count() > 0) silence_.Start();
        }
    }
    {
        // Also when showing fails: the event thread must not outlive what its handlers use.
        compress_detail::OnExit detach{[this] {
            std::lock_guard lock(Comm1.EventLock());
            for (Deadline* deadline : deadlines_) deadline->Stop();
            Comm1.Close();
            Comm1.OnRxChar = nullptr;
            Comm1.OnDeviceGone = nullptr;
            Comm1.WaitLimit = nullptr;
            Comm1.OnIdle = nullptr;
            loop_ = nullptr;
            posted_ = nullptr;
            shown_ = nullptr;
        }};
        // The GUI thread shows what the machine said, batch by batch, until it has ended.
        for (;;) {
            loop.RunUntil([&] { return posted.Pending() || ended_.load(); });
            posted.PlayBack(view);
            if (ended_.load() && !posted.Pending()) break;
        }
        // The last of it reaches the screen too (a closed window leaves it).
        loop.ProcessMessages();
    }
    Finished();
    return protocol_->Outcome();
}

void TransferDialog::BitBtn1Click() {
    ExpectGuiThread("TransferDialog::BitBtn1Click");
    Handle([this] {
        if (protocol_) protocol_->BitBtn1Click();
    });
}

void TransferDialog::FormClose() {
    ExpectGuiThread("TransferDialog::FormClose");
    Handle([this] {
        if (protocol_) protocol_->FormClose();
    });
}

std::string TransferDialog::Activity() {
    std::lock_guard lock(Comm1.EventLock());
    return protocol_ ? protocol_->Activity() : "not started";
}

UploadDialog::UploadDialog()
    : Timer1(*this, std::chrono::milliseconds(10000), [this] { upload_->Timer1Timer(); }) {}

UploadDialog::~UploadDialog() = default;

void UploadDialog::UploadDataFromIRD(std::uint8_t Port, std::uint8_t Speed, const std::filesystem::path& FileName) {
    g_sFileName = FileName;
    SelectPort(Port, Speed);
}

std::unique_ptr<TransferProtocol> UploadDialog::CreateProtocol(TransferLine& line, TransferView& view) {
    imageWritten_ = false;
    // Found out now rather than after the whole transfer, when the image would be lost.
    RequireWritableDirectory(g_sFileName);
    auto protocol = std::make_unique<UploadProtocol>(line, view, Timer1, g_sFileName);
    upload_ = protocol.get();
    return protocol;
}

void UploadDialog::Started() { upload_->FormShow(); }

int UploadDialog::Retries() const { return upload_ ? upload_->RetryCnt() : 0; }

void UploadDialog::Finished() { imageWritten_ = upload_->ImageWritten(); }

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
