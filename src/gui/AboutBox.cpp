#include "gui/AboutBox.h"

#include "gui/Modal.h"
#include "gui/WindowHints.h"
#include "toolkit/About.h"

#include <FL/Fl.H>

#include <memory>
#include <string>

namespace cv3::gui {

TfrmMain::TfrmMain() : Fl_Window(498, 388, 155, 43, kAboutCaption) {
    const std::string text = std::string(kAboutCaption) + " " + Version();
    text_ = new Fl_Box(0, 0, w(), h());
    text_->labelfont(FL_HELVETICA);
    text_->labelsize(kDialogFontSize);
    text_->copy_label(text.c_str());
    end();
    callback(CloseBoxClicked);
}

void TfrmMain::CloseBoxClicked(Fl_Widget* window, void*) {
    // Esc reaches the window's callback too; the box has no buttons and ends only by its close box.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    window->hide();
}

int TfrmMain::ShowModal() {
    set_modal();
    show();
    UseDialogFrame(*this);
    RunModal(*this);
    return 2;
}

int ShowAboutBox() {
    // Closing the box frees it.
    auto box = std::make_unique<TfrmMain>();
    return box->ShowModal();
}

}  // namespace cv3::gui
