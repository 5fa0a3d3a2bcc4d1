/*
 * Paints a bar in layers, border and ground first, then the gradient, then the inverted text, into
 * a fresh canvas that replaces the old one when complete. Progress and text changes call Paint
 * directly. Size, colour and font changes only ask the surface for a repaint, so Canvas() keeps
 * the old picture until Paint next runs.
 */
#include "toolkit/Progress.h"
#include "toolkit/Rounding.h"

#include <utility>

namespace cv3 {

namespace {

constexpr TColor kWhite = MakeColor(255, 255, 255);
constexpr TColor kBlack = MakeColor(0, 0, 0);

// Weights `to` by t and `from` by the rest: for t = 0.2, to = 255 and from = 0 the result is 51.
std::uint8_t Blend(double t, std::uint8_t to, std::uint8_t from) {
    return static_cast<std::uint8_t>(RoundHalfEven(t * to + (1 - t) * from));
}

}  // namespace

// Negative sizes become 0 before the cast to size_t, which would turn them into huge counts.
RgbCanvas::RgbCanvas(int width, int height, TColor fill)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height),
      pixels_(std::size_t(width_) * std::size_t(height_), fill) {}

std::vector<std::uint8_t> RgbCanvas::Rgb24() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * 3);
    for (TColor c : pixels_) {
        out.push_back(RedOf(c));
        out.push_back(GreenOf(c));
        out.push_back(BlueOf(c));
    }
    return out;
}

// canvas_ is declared after width_ and height_, so their defaults of 217 and 40 are already set
// when it is built.
TProgress::TProgress()
    : FBackColor(kWhite), FBorderColor(kBlack), FFromColor(MakeColor(0, 255, 0)),
      FToColor(MakeColor(255, 0, 0)), canvas_(width_, height_, kWhite) {}

void TProgress::SetBounds(int width, int height) {
    width_ = width;
    height_ = height;
    Invalidate();
}

void TProgress::SetProgress(int value) {
    // A negative value passes this test and is stored; Paint then fills no column.
    if (value > 100 || value == FProgress) return;
    FProgress = value;
    Paint();
}

void TProgress::SetText(std::string text) {
    FText = std::move(text);
    Paint();
}

void TProgress::SetBackColor(TColor c) {
    FBackColor = c;
    Invalidate();
}

void TProgress::SetBorderColor(TColor c) {
    FBorderColor = c;
    Invalidate();
}

void TProgress::SetFromColor(TColor c) {
    FFromColor = c;
    Invalidate();
}

void TProgress::SetToColor(TColor c) {
    FToColor = c;
    Invalidate();
}

void TProgress::SetTextFont(std::shared_ptr<const ProgressFont> font) {
    FTextFont = std::move(font);
    Invalidate();
}

void TProgress::Invalidate() {
    if (surface_) surface_->Invalidate();
}

TColor TProgress::RGBReverse(TColor c) {
    // Inverts each channel by itself: pure green (0, 255, 0) becomes (255, 0, 255).
    return MakeColor(ReverseBits(RedOf(c)), ReverseBits(GreenOf(c)), ReverseBits(BlueOf(c)));
}

void TProgress::Paint() {
    const int w = width_;
    const int h = height_;
    // Without a font or a text the mask is 0 × 0, and the text loops below do nothing.
    const TextMask mask = (FTextFont && !FText.empty()) ? FTextFont->Render(FText) : TextMask{};

    // The outline on the outermost pixels, the ground inside.
    RgbCanvas picture(w, h, FBackColor);
    for (int x = 0; x < w; ++x) {
        picture.SetPixel(x, 0, FBorderColor);
        picture.SetPixel(x, h - 1, FBorderColor);
    }
    for (int y = 0; y < h; ++y) {
        picture.SetPixel(0, y, FBorderColor);
        picture.SetPixel(w - 1, y, FBorderColor);
    }

    // The gradient spans the full inner width whatever the progress, so a half-full bar shows only its
    // first half.
    const int inner = w - 2;
    if (inner > 0) {
        // At the default width of 217 the inner width is 215, so a progress of 20 fills columns 1
        // to 43.
        const int filled = static_cast<int>(RoundHalfEven(FProgress / 100.0 * inner));
        for (int i = 1; i <= filled && i < w; ++i) {
            // Reaches 1 at the last inner column, which therefore has exactly FToColor.
            const double t = double(i) / inner;
            const TColor c = MakeColor(Blend(t, RedOf(FToColor), RedOf(FFromColor)),
                                       Blend(t, GreenOf(FToColor), GreenOf(FFromColor)),
                                       Blend(t, BlueOf(FToColor), BlueOf(FFromColor)));
            for (int y = 1; y <= h - 2; ++y) picture.SetPixel(i, y, c);
        }
    }

    // The text inverts whatever lies beneath it; what falls outside the bar is clipped.
    const int x0 = w / 2 - mask.width / 2;
    const int y0 = h / 2 - mask.height / 2;
    for (int j = 0; j < mask.height; ++j)
        for (int k = 0; k < mask.width; ++k)
            if (mask.At(k, j) && picture.Contains(x0 + k, y0 + j))
                picture.SetPixel(x0 + k, y0 + j, RGBReverse(picture.Pixel(x0 + k, y0 + j)));

    // Stored before Present, so the surface is handed the finished picture and Canvas() agrees
    // with it.
    canvas_ = std::move(picture);
    if (surface_) surface_->Present(canvas_);
}

}  // namespace cv3
