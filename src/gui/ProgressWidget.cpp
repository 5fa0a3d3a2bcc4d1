/*
 * Puts progress pictures on the screen and renders text masks for them. A picture reaches Present
 * either during FLTK's own draw or outside it, and the drawing_ flag tells the two apart.
 */
#include "gui/ProgressWidget.h"

#include <FL/Fl.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <memory>
#include <string>

namespace cv3::gui {

ProgressWidget::ProgressWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
    bar_.SetBounds(w, h);
    bar_.SetSurface(this);
}

void ProgressWidget::resize(int x, int y, int w, int h) {
    Fl_Widget::resize(x, y, w, h);
    bar_.SetBounds(w, h);
}

void ProgressWidget::draw() {
    drawing_ = true;
    bar_.Paint();
    drawing_ = false;
}

void ProgressWidget::Present(const RgbCanvas& picture) {
    if (drawing_) {
        Blit(picture);
        return;
    }
    Fl_Window* window = this->window();
    // An unshown window cannot be made current, so the picture is dropped; draw paints the bar
    // afresh once it becomes visible.
    if (!window || !window->shown() || !visible_r()) return;
    window->make_current();
    Blit(picture);
    // Waits until the server has drawn it, so that what is on the screen is the current picture.
    XSync(fl_display, False);
    ++immediatePaints_;
}

void ProgressWidget::Blit(const RgbCanvas& picture) {
    const std::vector<std::uint8_t> rgb = picture.Rgb24();
    fl_draw_image(rgb.data(), x(), y(), picture.Width(), picture.Height(), 3);
}

TextMask FltkProgressFont::Render(std::string_view text) const {
    const std::string s(text);
    fl_font(face_, size_);
    const int w = static_cast<int>(fl_width(s.c_str()));
    const int h = fl_height();
    TextMask mask{w, h, {}};
    if (w <= 0 || h <= 0) return TextMask{};

    Fl_Image_Surface surface(w, h);
    surface.set_current();
    fl_color(FL_WHITE);
    fl_rectf(0, 0, w, h);
    fl_color(FL_BLACK);
    // The font is set again because the off-screen surface has its own drawing state.
    fl_font(face_, size_);
    // The y argument is the baseline: with a height of 16 and a descent of 3, it lies at 13.
    fl_draw(s.c_str(), 0, h - fl_descent());
    std::unique_ptr<uchar[]> pixels(fl_read_image(nullptr, 0, 0, w, h));
    // Later drawing must go to the display again, not to this surface.
    Fl_Display_Device::display_device()->set_current();

    mask.black.resize(std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < mask.black.size(); ++i) {
        const uchar* p = &pixels[i * 3];
        // Only pure black counts as text, so grey smoothed edges are left out of the mask.
        mask.black[i] = p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    return mask;
}

}  // namespace cv3::gui
