// A build without the GUI: no display ever opens, so every caller takes its headless road.
#include "gui/Windows.h"

namespace cv3::gui {

Windows* UseWindows(const std::string&) { return nullptr; }

Windows* WindowsInUse() { return nullptr; }

const char* NoWindowsReason() { return "this build has no windows (built without the GUI)"; }

}  // namespace cv3::gui
