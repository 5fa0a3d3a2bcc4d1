// Whether this process can show windows.
#pragma once

namespace cv3::gui {

// True when DISPLAY or WAYLAND_DISPLAY is set and the X display can be opened; the display is then
// handed to FLTK and stays open for the life of the process. Asks once; later calls give the same
// answer. Call on the GUI thread.
bool OpenDisplay();

}  // namespace cv3::gui
