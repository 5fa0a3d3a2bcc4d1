// An upload machine driven by a scripted receiver with the native window as its view: the status
// line follows the protocol's step, the counter its block, the bar on the screen its progress, and
// the window closes by itself at the end.
#include "gui/Win32Shared.h"
#include "gui/Win32TransferView.h"
#include "gui/Win32TransferWindow.h"
#include "gui/Windows.h"
#include "support/TestSupport.h"
#include "support/TransferFakes.h"
#include "transfer/UploadProtocol.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cv3::test {
namespace {

using gui::Win32TransferWindow;

// What the status line of `window` reads on the screen (its static control).
std::string StatusOnScreen(const Win32TransferWindow& window) {
    const HWND label = FindWindowExA(static_cast<HWND>(window.Handle()), nullptr, "STATIC", nullptr);
    char text[128] = {};
    GetWindowTextA(label, text, sizeof text);
    return text;
}

TEST(Win32TransferRunTest, TheWindowFollowsAnUploadStepByStepAndClosesByItselfAtTheEnd) {
    ASSERT_TRUE(gui::UseWindows("cv3"));
    g_UpAtSeen = false;
    TempDir dir;
    Win32TransferWindow window(Win32TransferWindow::Kind::Upload);
    window.ShowCentered();
    gui::Win32TransferView view(window);
    ScriptLine line;
    ScriptTimer timer;
    UploadProtocol machine(line, view, timer, dir / "upload.raw");
    machine.FormShow();
    // The status line as it reads on the screen, each text once, looked at after every byte (the
    // data frames' bytes change nothing there: after each frame).
    std::vector<std::string> steps{StatusOnScreen(window)};
    const auto look = [&] {
        if (const std::string now = StatusOnScreen(window); now != steps.back()) steps.push_back(now);
    };
    const auto rx = [&](const Bytes& bytes) {
        for (const std::uint8_t b : bytes) {
            line.incoming.push_back(b);
            machine.Comm1RxChar(1);
            line.Take();
            look();
        }
    };
    const auto acks = [&](int n) { rx(Bytes(static_cast<std::size_t>(n), kACK)); };
    const auto frame = [&](int size) {
        Bytes data{kSTX};
        data.resize(static_cast<std::size_t>(size) + 1, 0x5A);
        data.push_back(kETX);
        Exchange(machine, line, data);
        look();
    };

    rx(B({kSTX, 'x', kBootMark, kETX}));
    acks(6);  // the announcement
    acks(9);  // the EEPROM request
    frame(8192);
    for (int k = 0; k < 96; ++k) {
        acks(8);  // the flash block's request
        if (k == 47) {
            EXPECT_EQ(window.CounterText(), "[47/98]");
            EXPECT_TRUE(window.Shown());
        }
        frame(4096);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"Waiting for Tovix Connection...", "Tovix STB Connection...",
                                               "Transferring STB action mode...",
                                               "Transferring and Receiving STB EEPROM data...",
                                               "Transferring and Receiving STB Flash data..."}));
    EXPECT_EQ(window.Bar().GetProgress(), 100);
    acks(3);  // the closing frame
    EXPECT_EQ(machine.Outcome().state, TransferOutcome::State::Completed);
    EXPECT_FALSE(window.Shown());
    EXPECT_EQ(std::filesystem::file_size(dir / "upload.raw"), 401408u);
}

}  // namespace
}  // namespace cv3::test
