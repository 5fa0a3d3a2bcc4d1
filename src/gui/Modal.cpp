/*
 * Blocks the caller by running the GUI loop until the window is hidden.
 */
#include "gui/Modal.h"

#include "gui/FltkLoop.h"

namespace cv3::gui {

void RunModal(Fl_Window& window) {
    if (!window.shown()) {
        window.set_modal();
        window.show();
    }
    RunFltkUntil([&] { return !window.shown(); });
}

}  // namespace cv3::gui
