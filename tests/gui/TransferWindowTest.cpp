#include "gui/TransferWindow.h"

#include "GuiTest.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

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

// Where a label's glyphs fall, in window coordinates: fl_text_extents gives the ink, which reaches
// past the measured width for brackets and dots.
struct Ink {
    int left;
    int right;
};

Ink InkOf(const Fl_Widget& label) {
    int dx = 0, dy = 0, w = 0, h = 0;
    fl_font(label.labelfont(), label.labelsize());
    fl_text_extents(label.label(), dx, dy, w, h);
    int measured = 0, height = 0;
    fl_measure(label.label(), measured, height, 0);
    // A right-aligned label draws its text from its right edge back by the measured width.
    const int start = (label.align() & FL_ALIGN_RIGHT) ? label.x() + label.w() - measured : label.x();
    return {start + dx, start + dx + w};
}

TEST_F(TransferWindowTest, TheStatusAndTheWidestCounterNeverOverlapAndStayInThePanel) {
    struct Case {
        const WindowCase& window;
        const char* counter;
        std::vector<const char*> statuses;
    };
    const Case cases[] = {
        {kWindows[0], "[95/98]",
         {TransferWindow::kWaiting, "Tovix STB Connection...", "Transferring STB action mode...",
          "Transferring and Receiving STB EEPROM data...", "Transferring and Receiving STB Flash data..."}},
        {kWindows[1], "[999999/999999]",
         {TransferWindow::kWaiting, "Tovix STB Connection...", "Transferring and Receiving STB flash data..."}},
    };
    for (const Case& c : cases) {
        auto window = c.window.make();
        // The panel is the window's first child, the status and the counter its first two.
        Fl_Group& panel = *window->child(0)->as_group();
        const Fl_Widget& status = *panel.child(0);
        const Fl_Widget& counter = *panel.child(1);
        window->SetCounter(c.counter);
        for (const char* text : c.statuses) {
            SCOPED_TRACE(std::string(c.window.caption) + ": " + text);
            window->SetStatus(text);
            const Ink left = InkOf(status);
            const Ink right = InkOf(counter);
            // Inside the panel's bevel and apart (the right ends are exclusive); the download's
            // longest status and widest counter fill the panel to the pixel.
            EXPECT_GE(left.left, panel.x() + 1);
            EXPECT_LE(left.right, right.left);
            EXPECT_LE(right.right, panel.x() + panel.w() - 1);
        }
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
