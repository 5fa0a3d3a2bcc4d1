// Shows one of the native windows as it looks during its use, for the screenshots
// (scripts/screenshots.sh), until its close box is pressed or the process is ended. Says "shown" on
// stdout once the window is on the screen.
//   show-window upload      "STB to PC" halfway through the flash blocks
//   show-window download    "PC to STB" a third of the way through a download file
//   show-window about       the about box
#include "gui/Win32AboutBox.h"
#include "gui/Win32TransferWindow.h"
#include "gui/Windows.h"
#include "toolkit/GuiLoop.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using cv3::gui::Win32TransferWindow;
    const std::string what = argc == 2 ? argv[1] : "";
    if (what != "upload" && what != "download" && what != "about") {
        std::fprintf(stderr, "usage: show-window upload|download|about\n");
        return 2;
    }
    if (!cv3::gui::UseWindows("show-window")) {
        std::fprintf(stderr, "show-window: %s\n", cv3::gui::NoWindowsReason());
        return 1;
    }
    if (what == "about") {
        // The box is on the screen once the loop runs inside it.
        cv3::Gui().StartTimer(std::chrono::milliseconds(10), [] {
            std::printf("shown\n");
            std::fflush(stdout);
        });
        return cv3::gui::ShowWin32AboutBox() == 2 ? 0 : 1;
    }
    const bool upload = what == "upload";
    Win32TransferWindow window(upload ? Win32TransferWindow::Kind::Upload : Win32TransferWindow::Kind::Download);
    bool closed = false;
    window.OnCloseBox = [&] { closed = true; };
    window.ShowCentered();
    window.SetStatus(upload ? "Transferring and Receiving STB Flash data..." : "Transferring and Receiving STB flash data...");
    window.SetCounter(upload ? "[48/98]" : "[131072/393216]");
    window.SetProgress(upload ? 49 : 33);
    cv3::Gui().ProcessMessages();
    std::printf("shown\n");
    std::fflush(stdout);
    cv3::Gui().RunUntil([&] { return closed; });
    return 0;
}
