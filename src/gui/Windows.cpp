#include "gui/Windows.h"

#include "gui/Display.h"
#include "gui/FltkLoop.h"
#include "gui/MessageBoxes.h"

namespace cv3::gui {

namespace {
bool g_inUse = false;
}  // namespace

bool UseWindows(const std::string& program) {
    if (g_inUse) return true;
    if (!OpenDisplay()) return false;
    // Never destroyed: an event thread that is still leaving when the process exits may hand over
    // to the loop, and a box may be asked for late.
    static auto* loop = new FltkLoop();
    static auto* sink = new FltkMessageSink(program);
    SetGuiLoop(loop);
    SetMessageSink(sink);
    g_inUse = true;
    return true;
}

bool WindowsInUse() { return g_inUse; }

}  // namespace cv3::gui
