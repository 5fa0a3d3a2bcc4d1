// The dialogs over a real port (a pseudo-terminal): how a transfer ends when it cannot start, when
// the receiver is silent or goes away, and when it is cancelled.
#include "support/PtyPair.h"
#include "support/RecordingMessageSink.h"
#include "support/TransferFakes.h"

#include "transfer/TransferDialog.h"
#include "support/TestSupport.h"
#include "toolkit/GuiLoop.h"
#include "toolkit/Messages.h"
#include "toolkit/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace cv3 {
namespace {

using namespace std::chrono_literals;
using State = TransferOutcome::State;
using test::ScriptView;

TEST(TransferDialog, PortAndSpeedBytes) {
    const struct {
        std::uint8_t byte;
        const char* device;
        TBaudrate rate;
    } cases[] = {{0, "Com1", br115200}, {1, "Com2", br57600}, {2, "Com3", br38400},
                 {3, "Com4", br19200},  {4, "Keep", br9600},  {5, "Keep", br128000},
                 {255, "Keep", br128000}};
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceNameOfPort(c.byte, "Keep"), c.device) << int{c.byte};
        EXPECT_EQ(BaudRateOfSpeed(c.byte, br128000), c.rate) << int{c.byte};
    }
    UploadDialog dialog;
    EXPECT_EQ(dialog.Comm1.DeviceName(), "Com2");
    EXPECT_EQ(dialog.Comm1.FlowControl(), fcNone);
    EXPECT_EQ(dialog.Comm1.Options(), 0);
    EXPECT_EQ(dialog.Comm1.MonitorEvents(), kAllCommEvents);
    dialog.UploadDataFromIRD(9, 9, "x.raw");
    EXPECT_EQ(dialog.Comm1.DeviceName(), "Com2");
    EXPECT_EQ(dialog.Comm1.BaudRate(), br9600);
}

class TransferDialogRun : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(test::EventThreadsGone()); }

    // Runs `dialog` with `tick` called every 20 ms meanwhile; a test that goes wrong ends by the
    // silence limit.
    TransferOutcome Run(TransferDialog& dialog, std::function<void()> tick = {},
                        std::chrono::milliseconds silence = 10s) {
        dialog.SetSilenceLimit(silence);
        TTimer timer;
        timer.SetInterval(20);
        timer.OnTimer = tick;
        timer.SetEnabled(static_cast<bool>(tick));
        return dialog.ShowModal(view);
    }

    test::TempDir dir;
    test::PtyPair pty;
    ScriptView view;
    RecordingMessageSink sink;
    ScopedMessageSink recording{sink};
};

TEST_F(TransferDialogRun, APortThatCannotBeOpenedEndsItInTheErrorBox) {
    UploadDialog dialog;
    dialog.SetPort((dir / "no-tty").string(), br115200);
    dialog.SetFileName(dir / "up.raw");
    const TransferOutcome outcome = Run(dialog);
    EXPECT_EQ(outcome.state, State::Failed);
    EXPECT_EQ(outcome.message, std::string(kErrorAccessingPort) + " (Error: 2) No such file or directory\rPort: " + (dir / "no-tty").string());
    EXPECT_EQ(view.errors, std::vector<std::string>{outcome.message});
    EXPECT_EQ(view.closes, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "up.raw"));
}

TEST_F(TransferDialogRun, AFileThatCannotBeReadIsNeverSent) {
    DownloadDialog dialog;
    dialog.SetPort(pty.slavePath(), br115200);
    dialog.SetFileName(dir / "missing.tdf");
    const TransferOutcome outcome = Run(dialog);
    EXPECT_EQ(outcome.state, State::Failed);
    EXPECT_EQ(outcome.message, "cannot read " + (dir / "missing.tdf").string() + ": No such file or directory");
    EXPECT_EQ(view.errors, std::vector<std::string>{outcome.message});
    EXPECT_TRUE(view.label1.empty());  // never started
}

TEST_F(TransferDialogRun, ASilentReceiverEndsItAfterTheSilenceLimit) {
    test::WriteBytes(dir / "file.tdf", {1, 2, 3});
    DownloadDialog dialog;
    dialog.SetPort(pty.slavePath(), br115200);
    dialog.SetFileName(dir / "file.tdf");
    const TransferOutcome outcome = Run(dialog, {}, 150ms);
    EXPECT_EQ(outcome.state, State::Failed);
    EXPECT_EQ(outcome.message, "the receiver has sent nothing for 150 ms (while waiting for the receiver's boot frame)");
    EXPECT_EQ(view.label1, std::vector<std::string>{"Waiting for Tovix Connection..."});
}

TEST_F(TransferDialogRun, AReceiverThatGoesAwayEndsItWithTheDisconnect) {
    UploadDialog dialog;
    dialog.SetPort(pty.slavePath(), br115200);
    dialog.SetFileName(dir / "up.raw");
    pty.Send("\x02");
    bool hungUp = false;
    const TransferOutcome outcome = Run(dialog, [&] {
        if (!hungUp && pty.Receive(1, 1ms).find('\x06') != std::string::npos) {
            pty.HangUp();
            hungUp = true;
        }
    });
    EXPECT_EQ(outcome.state, State::Failed);
    EXPECT_EQ(outcome.message, "The serial device " + pty.slavePath() +
                                   " has gone away (Error: 5) (while receiving the receiver's boot frame)");
    EXPECT_EQ(view.errors, std::vector<std::string>{outcome.message});
    EXPECT_TRUE(sink.messages.empty());  // shown once, in the transfer's own box
}

TEST_F(TransferDialogRun, TheUploadAsksAgainAfterTenSecondsOfSilence) {
    // The exports' own time-out, on a clock that moves only when told to.
    std::atomic<std::int64_t> elapsedMs{0};
    const auto start = TransferDialog::Clock::now();
    UploadDialog dialog;
    dialog.SetClock([&] { return start + std::chrono::milliseconds(elapsedMs.load()); });
    dialog.SetPort(pty.slavePath(), br115200);
    dialog.SetFileName(dir / "up.raw");
    std::vector<std::string> before, after;
    std::jthread receiver([&] {
        // The STX starts the time-out once its ACK has come; the GUI thread then runs the checks.
        pty.Send("\x02");
        const bool answered = pty.Receive(1, 10s) == "\x06";
        Gui().Synchronize([&] {
            if (answered) {
                // Held, the lock waits for the handler that answered to finish: it starts the time-out.
                std::lock_guard lock(dialog.Comm1.EventLock());
                elapsedMs += 9999;
                dialog.CheckTimeouts();
                before = view.label3;
                elapsedMs += 1;
                dialog.CheckTimeouts();
                after = view.label3;
            }
            dialog.BitBtn1Click();
        });
    });
    EXPECT_EQ(dialog.ShowModal(view).state, State::Cancelled);
    receiver.join();
    EXPECT_EQ(before, std::vector<std::string>{});
    EXPECT_EQ(after, std::vector<std::string>{"Serial Error : Retry [1] at 0"});
    EXPECT_EQ(pty.Receive(1, 10ms), "");  // a retry in the boot frame sends nothing
}

TEST_F(TransferDialogRun, TheReceiverIsAnsweredWhileTheGuiThreadIsBusy) {
    UploadDialog dialog;
    dialog.SetPort(pty.slavePath(), br115200);
    dialog.SetFileName(dir / "up.raw");
    std::string answers;
    std::jthread receiver([&] {
        Gui().Synchronize([&] {
            // The GUI thread is held here until the receiver has had its answers: they come from
            // the port's event thread, where the bytes arrive.
            pty.Send(std::string("\x02\x40\x03", 3));
            answers = pty.Receive(4, 10s);
            dialog.BitBtn1Click();
        });
    });
    EXPECT_EQ(dialog.ShowModal(view).state, State::Cancelled);
    receiver.join();
    EXPECT_EQ(answers, std::string("\x06\x06\x06\x02", 4));
    // What the machine showed meanwhile reaches the view afterwards, all of it, in order.
    EXPECT_EQ(view.label1, (std::vector<std::string>{"Waiting for Tovix Connection...", "Tovix STB Connection..."}));
    EXPECT_EQ(view.closes, 1);
}

TEST_F(TransferDialogRun, CancelKeepsAnExistingFile) {
    test::WriteBytes(dir / "up.raw", {'o', 'l', 'd'});
    UploadDialog dialog;
    dialog.SetPort(pty.slavePath(), br115200);
    dialog.SetFileName(dir / "up.raw");
    pty.Send(std::string("\x02\x40\x03", 3));
    std::string answers;
    const TransferOutcome outcome = Run(dialog, [&] {
        answers += pty.Receive(1, 1ms);
        if (answers.find('\x02') != std::string::npos) dialog.BitBtn1Click();  // the STX after the boot frame
    });
    EXPECT_EQ(answers, std::string("\x06\x06\x06\x02", 4));
    EXPECT_EQ(outcome.state, State::Cancelled);
    EXPECT_EQ(outcome.message, "cancelled");
    EXPECT_FALSE(dialog.ImageWritten());
    EXPECT_EQ(test::ReadBytes(dir / "up.raw"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(view.errors.empty());
}

}  // namespace
}  // namespace cv3
