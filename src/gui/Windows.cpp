#include "gui/Windows.h"

#include "gui/AboutBox.h"
#include "gui/Display.h"
#include "gui/FltkLoop.h"
#include "gui/MessageBoxes.h"
#include "gui/TransferWindowRun.h"

#include <atomic>

namespace cv3::gui {

namespace {

class FltkWindows final : public Windows {
public:
    int ShowAboutBox() override { return gui::ShowAboutBox(); }
    TransferOutcome ShowTransferWindow(UploadDialog& dialog) override { return gui::ShowTransferWindow(dialog); }
    TransferOutcome ShowTransferWindow(DownloadDialog& dialog) override { return gui::ShowTransferWindow(dialog); }
};

// Read by every export, possibly from several threads at once.
std::atomic<Windows*> g_inUse{nullptr};

}  // namespace

Windows* UseWindows(const std::string& program) {
    if (!OpenDisplay()) return nullptr;
    // Installed once, by whichever thread comes first; the others wait here until it is done.
    static Windows* const installed = [&] {
        // Never destroyed: an event thread that is still leaving when the process exits may hand
        // over to the loop, and a box may be asked for late.
        SetGuiLoop(new FltkLoop());
        SetMessageSink(new FltkMessageSink(program));
        Windows* windows = new FltkWindows();
        g_inUse.store(windows);
        return windows;
    }();
    return installed;
}

Windows* WindowsInUse() { return g_inUse.load(); }

const char* NoWindowsReason() {
    return "no display to show windows on (DISPLAY is not set, or its X server does not answer)";
}

}  // namespace cv3::gui
