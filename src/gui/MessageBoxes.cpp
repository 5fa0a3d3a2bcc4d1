/*
 * Builds a message box sized to its text and runs it modally. ShowMessageBox first converts the
 * text to FLTK label form and measures it, since the window size and the button's place derive
 * from that measurement. Both the button and the window's own callback hide the window, which ends
 * the modal loop.
 */
#include "gui/MessageBoxes.h"

#include "gui/Modal.h"
#include "gui/WindowHints.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

namespace cv3::gui {

namespace {

// FLTK reads '@' in a label as the start of a symbol; CR is the system's line break.
std::string LabelText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '@') {
            out += "@@";
        } else if (c == '\r') {
            out += '\n';
            // The LF of a CR LF pair is skipped, so the pair gives one line break; a lone LF
            // passes through unchanged.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void CloseBox(Fl_Widget*, void* window) { static_cast<Fl_Window*>(window)->hide(); }

}  // namespace

void ShowMessageBox(BoxKind kind, std::string_view text) {
    const std::string label = LabelText(text);
    // fl_measure uses the current font, so this must match the message label's font and size.
    fl_font(FL_HELVETICA, kDialogFontSize);
    int textW = 0, textH = 0;
    fl_measure(label.c_str(), textW, textH, 0);

    constexpr int kMargin = 12, kSign = 32, kButtonW = 75, kButtonH = 23;
    const int textX = kMargin + kSign + kMargin;
    // The sign column puts the text at x = 56. Text 100 wide gives a width of 168, while empty
    // text falls back to 99, enough for the button and its margins.
    const int width = std::max(textX + textW + kMargin, 2 * kMargin + kButtonW);
    const int bodyH = std::max(kSign, textH);
    const int height = kMargin + bodyH + kMargin + kButtonH + kMargin;

    // The window collects the widgets created before end() as its children and deletes them when
    // it goes out of scope.
    Fl_Window box(width, height, kind == BoxKind::Error ? "Error" : "Warning");
    auto* sign = new Fl_Box(kMargin, kMargin, kSign, kSign, kind == BoxKind::Error ? "X" : "!");
    sign->box(FL_OVAL_BOX);
    sign->color(kind == BoxKind::Error ? FL_RED : FL_YELLOW);
    sign->labelcolor(kind == BoxKind::Error ? FL_WHITE : FL_BLACK);
    sign->labelfont(FL_HELVETICA_BOLD);
    sign->labelsize(18);
    auto* message = new Fl_Box(textX, kMargin, textW, bodyH);
    message->labelfont(FL_HELVETICA);
    message->labelsize(kDialogFontSize);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    message->copy_label(label.c_str());
    auto* yes = new Fl_Return_Button((width - kButtonW) / 2, height - kMargin - kButtonH, kButtonW, kButtonH, "Yes");
    yes->labelfont(FL_HELVETICA);
    yes->labelsize(kDialogFontSize);
    yes->callback(CloseBox, &box);
    box.end();
    box.callback(CloseBox, &box);
    box.position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
    box.set_modal();
    box.show();
    UseDialogFrame(box);
    // The window is already shown, so this only runs the loop; the box must stay alive until it
    // returns.
    RunModal(box);
}

}  // namespace cv3::gui
