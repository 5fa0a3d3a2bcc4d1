// TProgress, the transfer windows' progress bar, as a painter into an RGB canvas.
//
// A thin bar filled from the left with a colour gradient, with an optional text across its middle
// drawn in the inverse of the colours beneath. The painter owns no window: it paints into its own
// canvas and hands the finished picture to a `ProgressSurface` (the FLTK widget blits it; tests read
// it back). The text is measured and rasterised by a `ProgressFont`, which the toolkit provides.
//
// Not thread-safe: use it from the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

// A colour as the toolkit holds it: red in the lowest byte, then green, then blue.
using TColor = std::uint32_t;

constexpr TColor MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16);
}
constexpr std::uint8_t RedOf(TColor c) { return c & 0xFF; }
constexpr std::uint8_t GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(TColor c) { return (c >> 16) & 0xFF; }

// A picture of width × height colours, row by row from the top left.
class RgbCanvas {
public:
    RgbCanvas(int width, int height, TColor fill = 0);
    int Width() const { return width_; }
    int Height() const { return height_; }
    TColor Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
    void SetPixel(int x, int y, TColor c) { pixels_[Index(x, y)] = c; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Three bytes per pixel (red, green, blue), as image blitters take them.
    std::vector<std::uint8_t> Rgb24() const;
    bool operator==(const RgbCanvas&) const = default;

private:
    std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }
    int width_;
    int height_;
    std::vector<TColor> pixels_;
};

// A text as rasterised by a font: width × height cells, true where the glyphs are black.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<bool> black;
    bool At(int x, int y) const { return black[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Measures a text and prints it black on white at (0, 0) of a mask of exactly that size.
class ProgressFont {
public:
    virtual ~ProgressFont() = default;
    virtual TextMask Render(std::string_view text) const = 0;
};

// Where a painted picture goes. `Present` must show it at once (a progress change is never deferred);
// `Invalidate` asks for a repaint in the toolkit's normal paint cycle.
class ProgressSurface {
public:
    virtual ~ProgressSurface() = default;
    virtual void Present(const RgbCanvas& picture) = 0;
    virtual void Invalidate() = 0;
};

class TProgress {
public:
    static constexpr int kDefaultWidth = 217;
    static constexpr int kDefaultHeight = 40;

    TProgress();

    // The picture goes to `surface` (null: kept only in Canvas()). The surface must outlive the bar.
    void SetSurface(ProgressSurface* surface) { surface_ = surface; }
    void SetBounds(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Values above 100 are ignored; a new value is stored and painted at once, the same value is not.
    void SetProgress(int value);
    // Stored and painted at once.
    void SetText(std::string text);
    // Stored; the repaint is requested from the surface.
    void SetBackColor(TColor c);
    void SetBorderColor(TColor c);
    void SetFromColor(TColor c);
    void SetToColor(TColor c);
    // The font the text is printed in; without one no text is printed.
    void SetTextFont(std::shared_ptr<const ProgressFont> font);

    int GetProgress() const { return FProgress; }
    const std::string& GetText() const { return FText; }
    TColor GetBackColor() const { return FBackColor; }
    TColor GetBorderColor() const { return FBorderColor; }
    TColor GetFromColor() const { return FFromColor; }
    TColor GetToColor() const { return FToColor; }
    const std::shared_ptr<const ProgressFont>& GetTextFont() const { return FTextFont; }

    // Paints the whole bar into Canvas() and presents it.
    void Paint();
    // The last painted picture (the ground colour before the first Paint).
    const RgbCanvas& Canvas() const { return canvas_; }

    static TColor RGBReverse(TColor c);
    static std::uint8_t ReverseBits(std::uint8_t b) { return std::uint8_t(~b); }

private:
    void Invalidate();

    TColor FBackColor;
    TColor FBorderColor;
    TColor FFromColor;
    int FProgress = 0;
    std::string FText;
    std::shared_ptr<const ProgressFont> FTextFont;
    TColor FToColor;

    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    RgbCanvas canvas_;
    ProgressSurface* surface_ = nullptr;
};

}  // namespace cv3
