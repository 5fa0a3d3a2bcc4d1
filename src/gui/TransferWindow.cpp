#include "gui/TransferWindow.h"

#include "gui/WindowHints.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <utility>

namespace cv3::gui {

namespace {

constexpr int kGlyph = 18;

// The Cancel button's picture: a diagonal cross on a transparent ground, in `r, g, b`.
std::unique_ptr<Fl_RGB_Image> CrossPicture(uchar r, uchar g, uchar b) {
    auto* rgba = new uchar[kGlyph * kGlyph * 4]();
    for (int y = 3; y < kGlyph - 3; ++y)
        for (int x = 3; x < kGlyph - 3; ++x) {
            if (std::abs(x - y) > 1 && std::abs(x + y - (kGlyph - 1)) > 1) continue;
            uchar* p = &rgba[(y * kGlyph + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    auto picture = std::make_unique<Fl_RGB_Image>(rgba, kGlyph, kGlyph, 4);
    picture->alloc_array = 1;  // the image frees the pixels
    return picture;
}

Fl_Box* MakeLabel(int x, int y, Fl_Align align) {
    auto* label = new Fl_Box(x, y, 0, 13);
    label->box(FL_NO_BOX);
    label->labelfont(FL_HELVETICA);
    label->labelsize(kDialogFontSize);
    label->align(align | FL_ALIGN_INSIDE);
    label->copy_label("");
    return label;
}

}  // namespace

TransferWindow::TransferWindow(int width, int height, const char* caption, bool withRetryLine)
    : Fl_Window(width, height, caption),
      cross_(CrossPicture(255, 0, 0)),
      greyCross_(CrossPicture(128, 128, 128)) {
    labelfont(FL_HELVETICA);
    labelsize(kDialogFontSize);

    // Panel1 and its children; FLTK places children in window coordinates.
    Panel1 = new Fl_Group(4, 3, 353, 29);
    Panel1->box(FL_THIN_DOWN_BOX);
    Label1 = MakeLabel(4 + 3, 3 + 3, FL_ALIGN_LEFT);
    SetText(*Label1, kWaiting);
    // The counter ends at the bevel: the longest status line and the download's widest counter then
    // just fit side by side in this font.
    Label2 = MakeLabel(4 + 352, 3 + 3, FL_ALIGN_RIGHT);
    Progress1 = new ProgressWidget(4 + 1, 3 + 20, 351, 7);
    TProgress& bar = Progress1->Bar();
    bar.SetBackColor(MakeColor(0, 0, 0));
    bar.SetBorderColor(MakeColor(0, 0, 0));
    bar.SetFromColor(MakeColor(0, 0, 255));
    bar.SetToColor(MakeColor(0, 255, 255));
    bar.SetTextFont(std::make_shared<FltkProgressFont>(FL_HELVETICA, kDialogFontSize));
    Panel1->end();

    BitBtn1 = new Fl_Button(280, 34, 78, 24, "Cancel");
    BitBtn1->labelfont(FL_HELVETICA);
    BitBtn1->labelsize(kDialogFontSize);
    BitBtn1->image(cross_.get());
    BitBtn1->deimage(greyCross_.get());
    BitBtn1->align(FL_ALIGN_IMAGE_NEXT_TO_TEXT | FL_ALIGN_INSIDE);
    BitBtn1->shortcut(FL_Escape);
    // The button never takes the input focus, so Enter and Space do not press it; Esc does.
    BitBtn1->clear_visible_focus();
    BitBtn1->callback(CancelClicked, this);

    if (withRetryLine) Label3 = MakeLabel(5, 45, FL_ALIGN_LEFT);
    end();
    callback(CloseBoxClicked, this);
}

void TransferWindow::SetText(Fl_Box& label, const std::string& text) {
    // The labels size themselves to their text; the counter keeps its right edge.
    int w = 0, h = 0;
    fl_font(label.labelfont(), label.labelsize());
    fl_measure(text.c_str(), w, h, 0);
    const int right = label.x() + label.w();
    const bool rightAligned = (label.align() & FL_ALIGN_RIGHT) != 0;
    // The old text's area is repainted along with the new one. Glyphs can reach a few pixels past
    // the measured width (brackets, the dots of "..."), so both areas are widened: otherwise a
    // repaint clipped to the measured box leaves stray pixels of the old text and cuts the new.
    const int pad = label.labelsize() / 2;
    const auto repaint = [&] {
        if (shown()) damage(FL_DAMAGE_ALL, label.x() - pad, label.y(), label.w() + 2 * pad, label.h());
    };
    repaint();
    label.resize(rightAligned ? right - w : label.x(), label.y(), w, label.h());
    label.copy_label(text.c_str());
    repaint();
}

void TransferWindow::SetStatus(const std::string& text) { SetText(*Label1, text); }
void TransferWindow::SetCounter(const std::string& text) { SetText(*Label2, text); }
void TransferWindow::SetRetry(const std::string& text) {
    if (Label3) SetText(*Label3, text);
}

void TransferWindow::ShowCentered() {
    position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
    set_modal();
    show();
    UseDialogFrame(*this);
    KeepAbove(*this);
}

void TransferWindow::Open(std::function<void()> onCancel, std::function<void()> onCloseBox) {
    OnCancel = std::move(onCancel);
    OnCloseBox = std::move(onCloseBox);
    ShowCentered();
}

void TransferWindow::Detach() {
    OnCancel = nullptr;
    OnCloseBox = nullptr;
}

void TransferWindow::CancelClicked(Fl_Widget*, void* data) {
    auto* self = static_cast<TransferWindow*>(data);
    if (self->OnCancel) self->OnCancel();
}

void TransferWindow::CloseBoxClicked(Fl_Widget*, void* data) {
    auto* self = static_cast<TransferWindow*>(data);
    // Esc reaches the window only when the Cancel button did not take it.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    if (self->OnCloseBox) self->OnCloseBox();
}

}  // namespace cv3::gui
