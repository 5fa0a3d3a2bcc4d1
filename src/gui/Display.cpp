#include "gui/Display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdlib>

namespace cv3::gui {

namespace {

bool Open() {
    // A host that shows its own FLTK windows has its display open already.
    if (fl_display) return true;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    // FLTK ends the process when it cannot open a display, so try it ourselves first. On Wayland the
    // windows go through the X server that the session provides for X clients.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    fl_open_display(display);
    return true;
}

}  // namespace

bool OpenDisplay() {
    static const bool open = Open();
    return open;
}

}  // namespace cv3::gui
