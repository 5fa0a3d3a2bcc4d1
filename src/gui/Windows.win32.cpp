// The windows on Win32. On Windows there is always a desktop: a process gets windows unless it runs
// where nobody can see them (a service's window station) or no window can be made at all (Wine
// without a display).
#include "gui/Windows.h"

#include "gui/Win32AboutBox.h"
#include "gui/Win32Loop.h"
#include "gui/Win32MessageBoxes.h"
#include "gui/Win32TransferRun.h"

#include <windows.h>

#include <atomic>

namespace cv3::gui {

namespace {

class Win32Windows final : public Windows {
public:
    int ShowAboutBox() override { return ShowWin32AboutBox(); }
    TransferOutcome ShowTransferWindow(UploadDialog& dialog) override { return ShowWin32TransferWindow(dialog); }
    TransferOutcome ShowTransferWindow(DownloadDialog& dialog) override { return ShowWin32TransferWindow(dialog); }
};

bool CanShowWindows() {
    USEROBJECTFLAGS flags{};
    const HWINSTA station = GetProcessWindowStation();
    if (!station || !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr) ||
        (flags.dwFlags & WSF_VISIBLE) == 0)
        return false;
    const HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    if (!probe) return false;
    DestroyWindow(probe);
    return true;
}

// Read by every export, possibly from several threads at once.
std::atomic<Windows*> g_inUse{nullptr};

}  // namespace

Windows* UseWindows(const std::string& program) {
    // Decided once, by whichever thread comes first; the others wait here until it is done.
    static Windows* const installed = [&]() -> Windows* {
        if (!CanShowWindows()) return nullptr;
        // Never destroyed: an event thread that is still leaving when the process exits may hand
        // over to the loop, and a box may be asked for late.
        SetGuiLoop(new Win32Loop());
        SetMessageSink(new Win32MessageSink(program));
        Windows* windows = new Win32Windows();
        g_inUse.store(windows);
        return windows;
    }();
    return installed;
}

Windows* WindowsInUse() { return g_inUse.load(); }

const char* NoWindowsReason() {
    return "no desktop to show windows on (a service's window station, or Wine without a display)";
}

}  // namespace cv3::gui
