#include "gui/Windows.h"

#include "gui/Display.h"
#include "gui/FltkLoop.h"
#include "gui/MessageBoxes.h"

#include <atomic>

namespace cv3::gui {

namespace {
// Read by every export, possibly from several threads at once.
std::atomic<bool> g_inUse{false};
}  // namespace

bool UseWindows(const std::string& program) {
    if (!OpenDisplay()) return false;
    // Installed once, by whichever thread comes first; the others wait here until it is done.
    static const bool installed = [&] {
        // Never destroyed: an event thread that is still leaving when the process exits may hand
        // over to the loop, and a box may be asked for late.
        SetGuiLoop(new FltkLoop());
        SetMessageSink(new FltkMessageSink(program));
        g_inUse.store(true);
        return true;
    }();
    return installed;
}

bool WindowsInUse() { return g_inUse.load(); }

}  // namespace cv3::gui
