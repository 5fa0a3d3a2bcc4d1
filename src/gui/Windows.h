// Switching the process over to windows.
#pragma once

#include <string>

namespace cv3::gui {

// When a display can be opened (Display.h): installs the FLTK loop and the windowed message sink
// (notes on stderr as "<program>: note: ..."), once for the life of the process, and returns true.
// Otherwise changes nothing and returns false. The calling thread becomes the GUI thread; call it
// before any component is created.
bool UseWindows(const std::string& program);

// True once UseWindows has installed the windows.
bool WindowsInUse();

}  // namespace cv3::gui
