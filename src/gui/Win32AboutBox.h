// The about box `TfrmMain` on Win32: caption "CV3 DLL", a fixed single border whose only title-bar
// button is the close box (with the system menu), a client area of 155 × 43 pixels at its designed
// place on the screen (left 498, top 388), the about text in its middle. It has no buttons; only the
// close box ends it (not Esc).
#pragma once

namespace cv3::gui {

// Creates the box, shows it modally until it is closed and destroys it. Returns 2. GUI thread.
int ShowWin32AboutBox();

}  // namespace cv3::gui
