#include "gui/TransferWindow.h"

#include "GuiTest.h"

#include <FL/Fl.H>

#include <memory>

namespace cv3::test {
namespace {

using gui::TransferWindow;

struct WindowCase {
    const char* caption;
    int width;
    int height;
    std::unique_ptr<TransferWindow> (*make)();
};

const WindowCase kWindows[] = {
    {"STB to PC", 362, 59, [] { return std::unique_ptr<TransferWindow>(new gui::TfrmUpLoad); }},
    {"PC to STB", 358, 58, [] { return std::unique_ptr<TransferWindow>(new gui::TfrmDownload); }},
};

class TransferWindowTest : public GuiTest {};

TEST_F(TransferWindowTest, OpensCentredAtItsSizeAndReportsEscAndTheCloseBox) {
    for (const WindowCase& k : kWindows) {
        SCOPED_TRACE(k.caption);
        auto window = k.make();
        int cancels = 0, closes = 0;
        window->OnCancel = [&] { ++cancels; };
        window->OnCloseBox = [&] { ++closes; };
        window->ShowCentered();
        XClient x;
        const XWindow id = x.WaitForWindow(k.caption);
        ASSERT_NE(id, 0u);
        const XClient::Geometry g = x.GeometryOf(id);
        EXPECT_EQ(g.width, k.width);
        EXPECT_EQ(g.height, k.height);
        EXPECT_EQ(g.x, (Fl::w() - k.width) / 2);
        EXPECT_EQ(g.y, (Fl::h() - k.height) / 2);
        EXPECT_EQ(window->StatusText(), "Waiting for Tovix Connection...");

        // Enter does not press Cancel; Esc does.
        x.PressKey(id, "Return");
        x.PressKey(id, "Escape");
        EXPECT_TRUE(RunUntil([&] { return cancels == 1; }));
        EXPECT_EQ(closes, 0);
        x.PressCloseBox(id);
        EXPECT_TRUE(RunUntil([&] { return closes == 1; }));
        EXPECT_EQ(cancels, 1);
        // The window stays until the transfer closes it.
        EXPECT_TRUE(window->shown());
    }
}

TEST_F(TransferWindowTest, TheBarOnScreenIsThePaintersPictureAndRepaintsOnlyOnChanges) {
    gui::TfrmUpLoad window;
    window.ShowCentered();
    XClient x;
    const XWindow id = x.WaitForWindow("STB to PC");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(RunUntil([&] { return window.damage() == 0; }));

    // Every byte of a transfer sets the progress; the bar goes to the screen once per whole per cent.
    for (int percent = 0; percent <= 37; ++percent)
        for (int repeat = 0; repeat < 3; ++repeat) window.SetProgress(percent);
    EXPECT_EQ(window.Progress().ImmediatePaints(), 37);

    // Progress1 lies at (1, 20) in Panel1, which lies at (4, 3).
    const std::vector<std::uint32_t> screen = x.Pixels(id, 5, 23, 351, 7);
    const RgbCanvas& picture = window.Progress().Bar().Canvas();
    ASSERT_EQ(picture.Width(), 351);
    ASSERT_EQ(picture.Height(), 7);
    for (int y = 0; y < 7; ++y)
        for (int xx = 0; xx < 351; ++xx)
            ASSERT_EQ(screen[std::size_t(y) * 351 + std::size_t(xx)], picture.Pixel(xx, y)) << xx << "," << y;
    // Black outline, blue to aqua up to round(0.37 × 349) = 129 columns, black ground after them.
    EXPECT_EQ(screen[3 * 351 + 0], MakeColor(0, 0, 0));
    EXPECT_EQ(screen[3 * 351 + 1], MakeColor(0, 1, 255));
    EXPECT_EQ(screen[3 * 351 + 129], MakeColor(0, 94, 255));
    EXPECT_EQ(screen[3 * 351 + 130], MakeColor(0, 0, 0));
    EXPECT_EQ(screen[0 * 351 + 50], MakeColor(0, 0, 0));

    for (int percent = 38; percent <= 101; ++percent) window.SetProgress(percent);
    EXPECT_EQ(window.Progress().ImmediatePaints(), 100);
}

}  // namespace
}  // namespace cv3::test
