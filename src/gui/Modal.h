// Running a window modally on the GUI-thread loop.
#pragma once

#include <FL/Fl_Window.H>

namespace cv3::gui {

// Shows `window` if it is not shown yet and runs FLTK's loop (RunFltkUntil, as the installed FltkLoop
// does) until the window is hidden. GUI thread only; may be nested.
void RunModal(Fl_Window& window);

}  // namespace cv3::gui
