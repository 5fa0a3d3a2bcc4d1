// Window tests: a private X server, and what a window manager or a user would do to a window.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace cv3::test {

// An X window id (Xlib's Window, kept out of this header: Xlib's macros clash with the test framework).
using XWindow = unsigned long;

// An Xvfb server on a free display number, for the life of the object; DISPLAY names it meanwhile.
// The server is ended when the object goes, and also when the test process dies.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    const std::string& Name() const { return name_; }

private:
    int pid_ = -1;
    std::string name_;
};

// Starts one XvfbServer for the whole test program (a gtest environment). Call from a static
// initialiser in the test program that needs it.
bool UseXvfbForAllTests();

// A second X connection, seeing the windows as any other client does.
class XClient {
public:
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // The mapped top-level window titled `title`, waiting for it up to `timeout`; 0 when none came.
    XWindow WaitForWindow(const std::string& title,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    // Whether a mapped window titled `title` exists now.
    bool HasWindow(const std::string& title);
    // What a window manager sends when the close box is pressed.
    void PressCloseBox(XWindow window);
    // A key press and release (an X keysym name: "Escape", "Return").
    void PressKey(XWindow window, const char* keysym);

    struct Geometry {
        int x, y, width, height;
    };
    // The window's position on the screen and its client size.
    Geometry GeometryOf(XWindow window);
    // The window's pixels as 0x00BBGGRR colours (red in the lowest byte), row by row.
    std::vector<std::uint32_t> Pixels(XWindow window, int x, int y, int width, int height);

private:
    _XDisplay* display_;
};

}  // namespace cv3::test
