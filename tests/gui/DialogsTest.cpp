/*
 * Opens the message boxes and the about box for real and operates them through a separate X
 * client. Showing a box blocks the test body until the box closes, so a repeating timer started
 * beforehand inspects the window and sends the input from inside the modal loop. The handlers
 * store what they saw in locals, which are checked after the box returns. Notes are the exception:
 * they go to stderr and open no window.
 */
#include "gui/AboutBox.h"
#include "gui/MessageBoxes.h"
#include "toolkit/Messages.h"

#include "GuiTest.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <string>
#include <vector>

namespace cv3::test {
namespace {

class DialogsTest : public GuiTest {};

// The labels of the first window's widgets, and of its buttons apart.
struct Contents {
    std::string title;
    std::vector<std::string> labels;
    std::vector<std::string> buttons;
};

// Looks at direct children only, so widgets nested in a group are not listed. FLTK returns null
// for an unset label, which must not reach std::string.
Contents Inspect(Fl_Window& window) {
    Contents c{window.label() ? window.label() : "", {}, {}};
    for (int i = 0; i < window.children(); ++i) {
        Fl_Widget* w = window.child(i);
        const std::string label = w->label() ? w->label() : "";
        (dynamic_cast<Fl_Button*>(w) ? c.buttons : c.labels).push_back(label);
    }
    return c;
}

TEST_F(DialogsTest, BoxesShowTheirTextWithASingleYesButton) {
    struct Case {
        void (MessageSink::*show)(std::string_view);
        const char* title;
    };
    const Case cases[] = {{&MessageSink::ErrorBox, "Error"}, {&MessageSink::WarningBox, "Warning"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        Contents seen;
        XClient x;
        // While the box runs its modal loop, look at it and press Enter.
        const auto timer = Gui().StartTimer(std::chrono::milliseconds(20), [&] {
            Fl_Window* box = Fl::first_window();
            // Ticks go on until the box closes. Those before it opens do nothing, and once the
            // title is recorded later ones return, so Enter is sent once.
            if (!box || seen.title == k.title) return;
            seen = Inspect(*box);
            x.PressKey(x.WaitForWindow(k.title), "Return");
        });
        (Messages().*k.show)("Error accessing Communication port..\rPlease check your Comm. port.");
        Gui().StopTimer(timer);
        EXPECT_EQ(seen.title, k.title);
        EXPECT_EQ(seen.buttons, std::vector<std::string>{"Yes"});
        // The carriage return in the message must arrive as a line feed in the label.
        EXPECT_NE(std::find(seen.labels.begin(), seen.labels.end(),
                            "Error accessing Communication port..\nPlease check your Comm. port."),
                  seen.labels.end());
        EXPECT_FALSE(x.HasWindow(k.title));
    }
}

TEST_F(DialogsTest, NotesGoToStderrNotToABox) {
    ::testing::internal::CaptureStderr();
    Messages().Note("12 services were dropped");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cv3: note: 12 services were dropped\n");
    EXPECT_EQ(Fl::first_window(), nullptr);
}

TEST_F(DialogsTest, TheAboutBoxSitsAtItsPlaceAndOnlyItsCloseBoxEndsItWithResult2) {
    XClient x;
    XClient::Geometry g{};
    bool pressed = false;
    bool openAfterEscape = false;
    const auto timer = Gui().StartTimer(std::chrono::milliseconds(20), [&] {
        // Set before any input is sent, `pressed` keeps later ticks from repeating the sequence,
        // including one that might fire during Fl::check below.
        if (!Fl::first_window() || pressed) return;
        pressed = true;
        const XWindow id = x.WaitForWindow("CV3 DLL");
        x.PressKey(id, "Escape");
        // A round trip on each connection: the key has reached this process and is handled here.
        g = x.GeometryOf(id);
        // The order matters: the client's round trip comes first, so the server has taken the key
        // before this connection is synchronised. Fl::check then dispatches it. Without these
        // steps the window could look open merely because Escape was still on its way.
        XSync(fl_display, False);
        Fl::check();
        openAfterEscape = Fl::first_window() != nullptr;
        // The box is closed only if it outlived Escape; otherwise the window is already gone and
        // the check after the loop reports it.
        if (openAfterEscape) x.PressCloseBox(id);
    });
    EXPECT_EQ(gui::ShowAboutBox(), 2);
    Gui().StopTimer(timer);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(g.x, 498);
    EXPECT_EQ(g.y, 388);
    EXPECT_EQ(g.width, 155);
    EXPECT_EQ(g.height, 43);
    EXPECT_EQ(Fl::first_window(), nullptr);
}

}  // namespace
}  // namespace cv3::test
