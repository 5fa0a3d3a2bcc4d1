// Transfers in their windows, against the receiver emulator on a pseudo-terminal.
#include "gui/TransferWindow.h"
#include "gui/TransferWindowRun.h"

#include "GuiTest.h"
#include "emulator/ReceiverEmulator.h"
#include "support/TestSupport.h"
#include "toolkit/Timer.h"

#include <FL/Fl.H>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

namespace cv3::test {
namespace {

// A receiver with a memory of known bytes, serving one upload on its own thread.
class EmulatedReceiver {
public:
    explicit EmulatedReceiver(const TempDir& dir) {
        std::vector<std::uint8_t> memory(kReceiverMemorySize);
        for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
        WriteBytes(dir / "memory.bin", memory);
        EmulatorOptions options;
        options.mode = EmulatorOptions::Mode::Upload;
        options.memory = dir / "memory.bin";
        options.stopRequested = [this] { return stop_.load(); };
        emulator_ = std::make_unique<ReceiverEmulator>(options);
        thread_ = std::thread([this] {
            try {
                emulator_->Run();
                completed_ = true;
            } catch (const std::exception&) {
                // The PC went away (a cancelled upload) or the test stopped it.
            }
        });
    }
    ~EmulatedReceiver() { Join(); }
    const std::string& DevicePath() const { return emulator_->DevicePath(); }
    // Once the thread has ended: whether the whole exchange ran.
    bool Completed() {
        Join();
        return completed_;
    }

private:
    void Join() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    std::unique_ptr<ReceiverEmulator> emulator_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> completed_{false};
    std::thread thread_;
};

class TransferRunTest : public GuiTest {
protected:
    // Calls `onTick` on the GUI thread every few milliseconds while the transfer runs.
    TransferOutcome Upload(const std::filesystem::path& out, gui::TfrmUpLoad& window, const std::function<void()>& onTick) {
        UploadDialog dialog;
        dialog.SetPort(receiver_.DevicePath(), br115200);
        dialog.SetFileName(out);
        TTimer ticker;
        ticker.SetInterval(5);
        ticker.OnTimer = onTick;
        ticker.SetEnabled(true);
        return gui::RunInWindow(dialog, window);
    }

    TempDir dir_;
    EmulatedReceiver receiver_{dir_};
};

TEST_F(TransferRunTest, AnUploadShowsTheStepAndTheBarOnScreenAsThePainterPaintsIt) {
    gui::TfrmUpLoad window;
    XClient x;
    bool checked = false;
    std::string status, counter;
    const TransferOutcome outcome = Upload(dir_ / "upload.bin", window, [&] {
        const TProgress& bar = window.Progress().Bar();
        if (checked || bar.GetProgress() < 40) return;
        checked = true;
        const XWindow id = x.WaitForWindow("STB to PC");
        ASSERT_NE(id, 0u);
        // Progress1 lies at (1, 20) in Panel1, which lies at (4, 3).
        const std::vector<std::uint32_t> screen = x.Pixels(id, 5, 23, 351, 7);
        const RgbCanvas& picture = bar.Canvas();
        for (int y = 0; y < 7; ++y)
            for (int i = 0; i < 351; ++i)
                ASSERT_EQ(screen[std::size_t(y) * 351 + std::size_t(i)], picture.Pixel(i, y)) << i << "," << y;
        // Black outline and ground, blue to aqua over the filled columns.
        const int filled = static_cast<int>(std::nearbyint(bar.GetProgress() / 100.0 * 349));
        EXPECT_EQ(screen[3 * 351 + 0], MakeColor(0, 0, 0));
        EXPECT_EQ(screen[3 * 351 + 1], MakeColor(0, 1, 255));
        const auto green = static_cast<std::uint8_t>(std::nearbyint(filled / 349.0 * 255));
        EXPECT_EQ(screen[3 * 351 + std::size_t(filled)], MakeColor(0, green, 255));
        EXPECT_EQ(screen[3 * 351 + std::size_t(filled) + 1], MakeColor(0, 0, 0));
        EXPECT_EQ(screen[0 * 351 + 100], MakeColor(0, 0, 0));
        status = window.StatusText();
        counter = window.CounterText();
    });
    EXPECT_EQ(outcome.state, TransferOutcome::State::Completed) << outcome.message;
    EXPECT_TRUE(checked);
    EXPECT_EQ(status, "Transferring and Receiving STB Flash data...");
    EXPECT_EQ(counter.front(), '[');
    EXPECT_NE(counter.find("/98]"), std::string::npos) << counter;
    // One picture per whole per cent, however many bytes set it.
    EXPECT_EQ(window.Progress().Bar().GetProgress(), 100);
    EXPECT_LE(window.Progress().ImmediatePaints(), 101);
    EXPECT_GE(window.Progress().ImmediatePaints(), 100);
    // The window is gone at the end and the image is complete.
    EXPECT_FALSE(window.shown());
    EXPECT_FALSE(x.HasWindow("STB to PC"));
    EXPECT_EQ(std::filesystem::file_size(dir_ / "upload.bin"), std::uintmax_t(kUploadImageSize));
    EXPECT_TRUE(receiver_.Completed());
}

TEST_F(TransferRunTest, EscCancelsAnUploadAndLeavesNoFile) {
    gui::TfrmUpLoad window;
    XClient x;
    bool pressed = false;
    const TransferOutcome outcome = Upload(dir_ / "upload.bin", window, [&] {
        if (pressed || window.Progress().Bar().GetProgress() < 10) return;
        pressed = true;
        x.PressKey(x.WaitForWindow("STB to PC"), "Escape");
    });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(outcome.state, TransferOutcome::State::Cancelled) << outcome.message;
    EXPECT_LT(window.Progress().Bar().GetProgress(), 100);
    EXPECT_FALSE(x.HasWindow("STB to PC"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "upload.bin"));
    EXPECT_FALSE(receiver_.Completed());
}

}  // namespace
}  // namespace cv3::test
