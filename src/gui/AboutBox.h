// The about box `TfrmMain`: caption "CV3 DLL", a fixed dialog frame with only the close box, at its
// designed place on the screen. It has no buttons; only the close box ends it (not Esc).
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

namespace cv3::gui {

class TfrmMain final : public Fl_Window {
public:
    TfrmMain();
    // Shows the box modally until it is closed; returns the modal result, 2.
    int ShowModal();

private:
    static void CloseBoxClicked(Fl_Widget* window, void*);

    Fl_Box* text_;
};

// Creates the about box, shows it until it is closed and frees it. Returns 2. GUI thread, with the
// windows in use (Windows.h).
int ShowAboutBox();

}  // namespace cv3::gui
