#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

namespace cv3::test {

namespace {

// Starts Xvfb on a free display; returns its pid and display number, or an empty number when the
// server gave up.
std::pair<pid_t, std::string> StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb picks a free display number and writes it, with a newline, once it accepts clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return {pid, number};
}

}  // namespace

XvfbServer::XvfbServer() {
    // Servers started at the same moment by parallel test programs can pick the same free display;
    // the loser stops with "server already running", and a fresh start finds the next one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto [pid, number] = StartXvfb();
        if (number.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50 * (attempt + 1)));
            continue;
        }
        pid_ = pid;
        name_ = ":" + number;
        setenv("DISPLAY", name_.c_str(), 1);
        return;
    }
    throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
}

XvfbServer::~XvfbServer() {
    unsetenv("DISPLAY");
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

namespace {

class XvfbEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { server_ = std::make_unique<XvfbServer>(); }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<XvfbServer> server_;
};

void CollectNamed(Display* d, Window w, const std::string& title, std::vector<Window>& out) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(d, w, &name) && name) {
        if (title == name && XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable)
            out.push_back(w);
        XFree(name);
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) CollectNamed(d, children[i], title, out);
    if (children) XFree(children);
}

}  // namespace

bool UseXvfbForAllTests() {
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
    return true;
}

XClient::XClient() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the test display");
}

XClient::~XClient() { XCloseDisplay(display_); }

bool XClient::HasWindow(const std::string& title) {
    std::vector<Window> found;
    CollectNamed(display_, DefaultRootWindow(display_), title, found);
    return !found.empty();
}

XWindow XClient::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        std::vector<Window> found;
        CollectNamed(display_, DefaultRootWindow(display_), title, found);
        if (!found.empty()) return found.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

void XClient::PressCloseBox(XWindow window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

void XClient::PressKey(XWindow window, const char* keysym) {
    XKeyEvent key{};
    key.display = display_;
    key.window = window;
    key.root = DefaultRootWindow(display_);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    key.type = KeyPress;
    XSendEvent(display_, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(display_, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    XFlush(display_);
}

XClient::Geometry XClient::GeometryOf(XWindow window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::vector<std::uint32_t> XClient::Pixels(XWindow window, int x, int y, int width, int height) {
    XImage* image = XGetImage(display_, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("cannot read the window's pixels");
    std::vector<std::uint32_t> out;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            // A 24-bit TrueColor visual: red in the high byte.
            out.push_back(std::uint32_t(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)));
        }
    XDestroyImage(image);
    return out;
}

}  // namespace cv3::test
