// The native windows under Wine on a private Xvfb (tests/windows/gui.sh): the transfer windows, their
// bar as it reaches the screen, the user's ways out, and the about box.
#include "gui/Win32AboutBox.h"
#include "gui/Win32Shared.h"
#include "gui/Win32TransferView.h"
#include "gui/Win32TransferWindow.h"
#include "gui/Windows.h"
#include "toolkit/GuiLoop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace cv3::test {
namespace {

using gui::Win32TransferWindow;

class Win32WindowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gui::UseWindows("cv3")); }

    // Runs the loop until `done` or ten seconds; false on the time-out.
    static bool RunUntil(const std::function<bool()>& done) {
        bool late = false;
        const auto timer = Gui().StartTimer(std::chrono::seconds(10), [&] { late = true; });
        Gui().RunUntil([&] { return late || done(); });
        Gui().StopTimer(timer);
        return !late;
    }
};

struct WindowCase {
    Win32TransferWindow::Kind kind;
    const char* caption;
    int width;
    int height;
};

const WindowCase kWindows[] = {
    {Win32TransferWindow::Kind::Upload, "STB to PC", 362, 59},
    {Win32TransferWindow::Kind::Download, "PC to STB", 358, 58},
};

HWND WindowOf(const Win32TransferWindow& window) { return static_cast<HWND>(window.Handle()); }

TEST_F(Win32WindowsTest, ATransferWindowOpensCentredAtItsSizeAboveOthersAndReportsEscAndTheCloseBox) {
    for (const WindowCase& k : kWindows) {
        SCOPED_TRACE(k.caption);
        Win32TransferWindow window(k.kind);
        int cancels = 0, closes = 0;
        window.OnCancel = [&] { ++cancels; };
        window.OnCloseBox = [&] { ++closes; };
        window.ShowCentered();
        const HWND id = FindWindowA(nullptr, k.caption);
        ASSERT_EQ(id, WindowOf(window));
        RECT client, frame;
        GetClientRect(id, &client);
        GetWindowRect(id, &frame);
        EXPECT_EQ(client.right, k.width);
        EXPECT_EQ(client.bottom, k.height);
        EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
        EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2);
        const LONG style = GetWindowLongA(id, GWL_STYLE);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
        EXPECT_TRUE(GetWindowLongA(id, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_EQ(window.StatusText(), "Waiting for Tovix Connection...");
        char text[16] = {};
        GetWindowTextA(GetDlgItem(id, IDCANCEL), text, sizeof text);
        EXPECT_STREQ(text, "Cancel");

        // Enter does not press Cancel; Esc does, and so does a click.
        PostMessageA(id, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(id, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(RunUntil([&] { return cancels == 1; }));
        SendMessageA(GetDlgItem(id, IDCANCEL), BM_CLICK, 0, 0);
        EXPECT_TRUE(RunUntil([&] { return cancels == 2; }));
        EXPECT_EQ(closes, 0);
        PostMessageA(id, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(RunUntil([&] { return closes == 1; }));
        EXPECT_EQ(cancels, 2);
        // The window stays until the transfer closes it.
        EXPECT_TRUE(window.Shown());
    }
}

// What `window` shows at (x, y, w, h) of its client area, as 0x00BBGGRR colours.
std::vector<std::uint32_t> ScreenPixels(HWND window, int x, int y, int w, int h) {
    const gui::MemoryBitmap copy(w, h);
    const HDC screen = GetDC(window);
    BitBlt(static_cast<HDC>(copy.Dc()), 0, 0, w, h, screen, x, y, SRCCOPY);
    ReleaseDC(window, screen);
    const std::uint32_t* pixels = copy.Pixels();
    std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = gui::ColorOfDibPixel(pixels[i]);
    return out;
}

TEST_F(Win32WindowsTest, TheBarOnScreenIsThePaintersPictureAndRepaintsOnlyOnChanges) {
    Win32TransferWindow window(Win32TransferWindow::Kind::Upload);
    window.ShowCentered();
    Gui().ProcessMessages();

    // Every byte of a transfer sets the progress; the bar goes to the screen once per whole per cent.
    for (int percent = 0; percent <= 37; ++percent)
        for (int repeat = 0; repeat < 3; ++repeat) window.SetProgress(percent);
    EXPECT_EQ(window.ImmediatePaints(), 37);

    const std::vector<std::uint32_t> screen =
        ScreenPixels(WindowOf(window), Win32TransferWindow::kBarLeft, Win32TransferWindow::kBarTop, 351, 7);
    const RgbCanvas& picture = window.Bar().Canvas();
    ASSERT_EQ(picture.Width(), 351);
    ASSERT_EQ(picture.Height(), 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 351; ++x)
            ASSERT_EQ(screen[std::size_t(y) * 351 + std::size_t(x)], picture.Pixel(x, y)) << x << "," << y;
    // Black outline, blue to aqua up to round(0.37 × 349) = 129 columns, black ground after them.
    EXPECT_EQ(screen[3 * 351 + 0], MakeColor(0, 0, 0));
    EXPECT_EQ(screen[3 * 351 + 1], MakeColor(0, 1, 255));
    EXPECT_EQ(screen[3 * 351 + 129], MakeColor(0, 94, 255));
    EXPECT_EQ(screen[3 * 351 + 130], MakeColor(0, 0, 0));

    // An exposure repaints the same picture from the window's own paint.
    InvalidateRect(WindowOf(window), nullptr, TRUE);
    UpdateWindow(WindowOf(window));
    EXPECT_EQ(ScreenPixels(WindowOf(window), Win32TransferWindow::kBarLeft, Win32TransferWindow::kBarTop, 351, 7),
              screen);

    for (int percent = 38; percent <= 101; ++percent) window.SetProgress(percent);
    EXPECT_EQ(window.ImmediatePaints(), 100);
}

TEST_F(Win32WindowsTest, TheViewShowsTheProtocolsTextsAndItsCloseHidesTheWindow) {
    Win32TransferWindow window(Win32TransferWindow::Kind::Download);
    window.ShowCentered();
    gui::Win32TransferView view(window);
    view.SetLabel1("Tovix STB Connection...");
    view.SetLabel2("[4096/393216]");
    view.SetProgress(1);
    EXPECT_EQ(window.StatusText(), "Tovix STB Connection...");
    EXPECT_EQ(window.CounterText(), "[4096/393216]");
    EXPECT_EQ(window.Bar().GetProgress(), 1);
    // The counter keeps its right edge at 350 in the panel.
    RECT counter;
    const HWND label = FindWindowExA(WindowOf(window), nullptr, "STATIC", "[4096/393216]");
    ASSERT_NE(label, nullptr);
    GetWindowRect(label, &counter);
    MapWindowPoints(HWND_DESKTOP, WindowOf(window), reinterpret_cast<POINT*>(&counter), 2);
    EXPECT_EQ(counter.right, 4 + 350);
    view.Close();
    EXPECT_FALSE(window.Shown());
}

TEST_F(Win32WindowsTest, AQuitTheLoopTakesFromTheQueueIsPostedAgainForTheHost) {
    // The host asks to quit while a modal run is going on; the run goes on until its end.
    PostQuitMessage(7);
    bool ticked = false;
    const auto timer = Gui().StartTimer(std::chrono::milliseconds(20), [&] { ticked = true; });
    EXPECT_TRUE(RunUntil([&] { return ticked; }));
    Gui().StopTimer(timer);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

// Finds the top-level window titled `caption` from another thread and sends it `message`, as a user
// (or a window manager) would; true when it was found within ten seconds.
bool FromOutside(const char* caption, UINT message, WPARAM wParam) {
    for (int i = 0; i < 1000; ++i) {
        if (const HWND window = FindWindowA(nullptr, caption)) {
            if (IsWindowVisible(window)) return PostMessageA(window, message, wParam, 0) != 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(Win32WindowsTest, TheAboutBoxIgnoresEscAndEndsByItsCloseBoxWithTwo) {
    std::atomic<bool> found{false};
    std::thread user([&] {
        // Esc first: the box has no buttons, so it stays.
        found = FromOutside("CV3 DLL", WM_KEYDOWN, VK_ESCAPE) && FromOutside("CV3 DLL", WM_SYSCOMMAND, SC_CLOSE);
    });
    EXPECT_EQ(gui::ShowWin32AboutBox(), 2);
    user.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(FindWindowA(nullptr, "CV3 DLL"), nullptr);
}

}  // namespace
}  // namespace cv3::test
