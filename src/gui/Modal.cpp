#include "gui/Modal.h"

#include "toolkit/GuiLoop.h"

namespace cv3::gui {

void RunModal(Fl_Window& window) {
    if (!window.shown()) {
        window.set_modal();
        window.show();
    }
    Gui().RunUntil([&] { return !window.shown(); });
}

}  // namespace cv3::gui
