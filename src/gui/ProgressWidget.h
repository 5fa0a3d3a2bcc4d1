// The progress bar as an FLTK widget: shows the pictures that `TProgress` paints.
//
// A progress or text change is painted and put on the screen at once, without waiting for the next
// turn of the loop; colour changes and exposures repaint in FLTK's normal cycle. GUI thread only.
#pragma once

#include "toolkit/Progress.h"

#include <FL/Fl_Widget.H>

namespace cv3::gui {

class ProgressWidget final : public Fl_Widget, private ProgressSurface {
public:
    ProgressWidget(int x, int y, int w, int h);

    TProgress& Bar() { return bar_; }
    // How many pictures went to the screen at once (progress and text changes, not exposures).
    int ImmediatePaints() const { return immediatePaints_; }

    void resize(int x, int y, int w, int h) override;

protected:
    void draw() override;

private:
    void Present(const RgbCanvas& picture) override;
    void Invalidate() override { redraw(); }
    void Blit(const RgbCanvas& picture);

    TProgress bar_;
    bool drawing_ = false;
    int immediatePaints_ = 0;
};

// Text masks in an FLTK font: the text printed black on white in an off-screen image and read back.
class FltkProgressFont final : public ProgressFont {
public:
    FltkProgressFont(int face, int size) : face_(face), size_(size) {}
    TextMask Render(std::string_view text) const override;

private:
    int face_;
    int size_;
};

}  // namespace cv3::gui
