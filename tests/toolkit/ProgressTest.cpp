#include "toolkit/Progress.h"

#include <gtest/gtest.h>

#include <memory>

namespace cv3 {
namespace {

constexpr TColor kBlue = MakeColor(0, 0, 255);
constexpr TColor kAqua = MakeColor(0, 255, 255);
constexpr TColor kBlack = MakeColor(0, 0, 0);
constexpr TColor kWhite = MakeColor(255, 255, 255);

// Every character is the same 7 × 5 glyph: a frame with its centre cell set, so that black and
// white cells both occur inside the mask.
class BlockFont final : public ProgressFont {
public:
    static constexpr int kGlyphWidth = 7;
    static constexpr int kGlyphHeight = 5;
    static bool Black(int k, int j) {
        const int x = k % kGlyphWidth;
        return x == 0 || x == kGlyphWidth - 1 || j == 0 || j == kGlyphHeight - 1 || (x == 3 && j == 2);
    }
    TextMask Render(std::string_view text) const override {
        TextMask mask{int(text.size()) * kGlyphWidth, kGlyphHeight, {}};
        for (int j = 0; j < mask.height; ++j)
            for (int k = 0; k < mask.width; ++k) mask.black.push_back(Black(k, j));
        return mask;
    }
};

// Counts the pictures presented and the repaints requested.
class CountingSurface final : public ProgressSurface {
public:
    void Present(const RgbCanvas&) override { ++presented; }
    void Invalidate() override { ++invalidated; }
    int presented = 0;
    int invalidated = 0;
};

// The transfer windows' bar: black ground and outline, blue to aqua.
TProgress DialogBar(int width, int height = 7) {
    TProgress bar;
    bar.SetBounds(width, height);
    bar.SetBackColor(kBlack);
    bar.SetBorderColor(kBlack);
    bar.SetFromColor(kBlue);
    bar.SetToColor(kAqua);
    return bar;
}

int FilledColumns(const RgbCanvas& c, TColor ground) {
    int n = 0;
    for (int x = 1; x < c.Width() - 1; ++x)
        if (c.Pixel(x, 1) != ground) ++n;
    return n;
}

TEST(Progress, DefaultsAreWhiteGroundBlackBorderGreenToRed) {
    TProgress bar;
    EXPECT_EQ(bar.Width(), 217);
    EXPECT_EQ(bar.Height(), 40);
    EXPECT_EQ(bar.GetBackColor(), kWhite);
    EXPECT_EQ(bar.GetBorderColor(), kBlack);
    EXPECT_EQ(bar.GetFromColor(), MakeColor(0, 255, 0));
    EXPECT_EQ(bar.GetToColor(), MakeColor(255, 0, 0));
    EXPECT_EQ(bar.GetProgress(), 0);
    EXPECT_EQ(bar.GetText(), "");
}

TEST(Progress, ReverseComplementsEveryChannel) {
    EXPECT_EQ(TProgress::ReverseBits(0x00), 0xFF);
    EXPECT_EQ(TProgress::ReverseBits(0x5A), 0xA5);
    EXPECT_EQ(TProgress::RGBReverse(MakeColor(1, 128, 254)), MakeColor(254, 127, 1));
}

TEST(Progress, OutlineAndGroundCoverTheWholePicture) {
    TProgress bar;
    bar.SetBounds(20, 6);
    bar.SetBackColor(MakeColor(10, 20, 30));
    bar.SetBorderColor(MakeColor(200, 0, 0));
    bar.Paint();
    const RgbCanvas& c = bar.Canvas();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool edge = x == 0 || y == 0 || x == 19 || y == 5;
            EXPECT_EQ(c.Pixel(x, y), edge ? MakeColor(200, 0, 0) : MakeColor(10, 20, 30)) << x << "," << y;
        }
}

TEST(Progress, FilledColumnsRoundHalfToEven) {
    struct Case {
        int width;
        int progress;
        int columns;
    };
    const Case cases[] = {
        {351, 50, 174},  // 174.5 rounds to the even neighbour
        {351, 100, 349}, // columns 1 … W − 2
        {351, 1, 3},     // 3.49
        {353, 50, 176},  // 175.5 rounds up to the even neighbour
        {351, 0, 0},
        {351, -5, 0},
    };
    for (const Case& k : cases) {
        TProgress bar = DialogBar(k.width);
        bar.SetProgress(k.progress);
        bar.Paint();
        EXPECT_EQ(FilledColumns(bar.Canvas(), kBlack), k.columns) << k.width << " at " << k.progress;
        // The outline stays whole.
        EXPECT_EQ(bar.Canvas().Pixel(k.width - 1, 3), kBlack);
    }
}

TEST(Progress, GradientRunsFromOneStepPastFromToExactlyTo) {
    TProgress bar = DialogBar(351);
    bar.SetProgress(100);
    const RgbCanvas& c = bar.Canvas();
    // Column i has green round(i / 349 × 255).
    EXPECT_EQ(c.Pixel(1, 1), MakeColor(0, 1, 255));    // 0.73
    EXPECT_EQ(c.Pixel(2, 3), MakeColor(0, 1, 255));    // 1.46
    EXPECT_EQ(c.Pixel(3, 5), MakeColor(0, 2, 255));    // 2.19
    EXPECT_EQ(c.Pixel(174, 1), MakeColor(0, 127, 255)); // 127.13
    EXPECT_EQ(c.Pixel(349, 5), kAqua);
    // Each column is one colour from y = 1 to H − 2, between outline rows.
    for (int x = 1; x <= 349; ++x) {
        EXPECT_EQ(c.Pixel(x, 0), kBlack);
        EXPECT_EQ(c.Pixel(x, 6), kBlack);
        for (int y = 2; y <= 5; ++y) ASSERT_EQ(c.Pixel(x, y), c.Pixel(x, 1)) << x;
    }
}

TEST(Progress, SetProgressPaintsOnlyOnAChangeUpTo100) {
    TProgress bar = DialogBar(351);
    CountingSurface surface;
    bar.SetSurface(&surface);
    bar.SetProgress(40);
    bar.SetProgress(40);
    EXPECT_EQ(surface.presented, 1);
    const RgbCanvas before = bar.Canvas();
    bar.SetProgress(101);
    EXPECT_EQ(surface.presented, 1);
    EXPECT_EQ(bar.GetProgress(), 40);
    EXPECT_EQ(bar.Canvas(), before);
    bar.SetProgress(100);
    EXPECT_EQ(surface.presented, 2);
}

TEST(Progress, ColourSettersRequestARepaintInsteadOfPainting) {
    TProgress bar;
    CountingSurface surface;
    bar.SetSurface(&surface);
    bar.SetBackColor(kBlack);
    bar.SetBorderColor(kBlack);
    bar.SetFromColor(kBlue);
    bar.SetToColor(kAqua);
    bar.SetTextFont(std::make_shared<BlockFont>());
    EXPECT_EQ(surface.invalidated, 5);
    EXPECT_EQ(surface.presented, 0);
    bar.SetText("x");
    EXPECT_EQ(surface.presented, 1);
}

TEST(Progress, TextInvertsBarAndGroundBeneathIt) {
    TProgress bar;
    bar.SetBounds(350, 15);
    bar.SetBackColor(MakeColor(0, 0, 0));
    bar.SetFromColor(kBlue);
    bar.SetToColor(kAqua);
    bar.SetProgress(50);
    const RgbCanvas plain = bar.Canvas();

    bar.SetTextFont(std::make_shared<BlockFont>());
    bar.SetText("A");
    const RgbCanvas& c = bar.Canvas();
    // x0 = 350 div 2 − 7 div 2, y0 = 15 div 2 − 5 div 2.
    const int x0 = 172, y0 = 5;
    // The bar fills columns 1 … 174 (174 of 348), so the glyph straddles the bar's end.
    ASSERT_EQ(FilledColumns(plain, kBlack), 174);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const int k = x - x0, j = y - y0;
            const bool inMask = k >= 0 && k < 7 && j >= 0 && j < 5 && BlockFont::Black(k, j);
            ASSERT_EQ(c.Pixel(x, y), inMask ? TProgress::RGBReverse(plain.Pixel(x, y)) : plain.Pixel(x, y))
                << x << "," << y;
        }
    // Over the gradient the text shows the complement of the column's colour, over the ground white.
    EXPECT_EQ(c.Pixel(172, 5), TProgress::RGBReverse(plain.Pixel(172, 5)));
    EXPECT_NE(plain.Pixel(172, 5), kBlack);
    EXPECT_EQ(c.Pixel(178, 5), kWhite);
    // A cell of the glyph that is white leaves the bar as it was.
    EXPECT_EQ(c.Pixel(173, 6), plain.Pixel(173, 6));
}

TEST(Progress, EmptyTextChangesNothing) {
    TProgress bar = DialogBar(351);
    bar.SetTextFont(std::make_shared<BlockFont>());
    bar.SetProgress(30);
    const RgbCanvas plain = bar.Canvas();
    bar.SetText("");
    EXPECT_EQ(bar.Canvas(), plain);
}

TEST(Progress, TextWiderThanTheBarIsClipped) {
    TProgress bar;
    bar.SetBounds(10, 3);
    bar.SetTextFont(std::make_shared<BlockFont>());
    bar.SetText("wide text");
    EXPECT_EQ(bar.Canvas().Width(), 10);
    // x0 = 5 − 31 and y0 = 1 − 2: glyph cell (27, 1) lands on the outline at (1, 0).
    EXPECT_EQ(bar.Canvas().Pixel(1, 0), kWhite);
    EXPECT_EQ(bar.Canvas().Pixel(0, 0), kBlack);
}

}  // namespace
}  // namespace cv3
