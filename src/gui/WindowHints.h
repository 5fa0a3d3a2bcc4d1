// What FLTK cannot say to the window manager itself.
#pragma once

#include <FL/Fl_Window.H>

namespace cv3::gui {

// Asks for a dialog frame: a title with the system menu and the close box, no minimise, maximise or
// resize. Call after the window is shown.
void UseDialogFrame(Fl_Window& window);

// Asks to keep the window above other windows. Call after the window is shown.
void KeepAbove(Fl_Window& window);

// The font the windows use: the toolkit's sans serif at 11 pixels.
inline constexpr int kDialogFontSize = 11;

}  // namespace cv3::gui
