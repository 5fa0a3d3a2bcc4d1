/*
 * Runs a private X server for window tests and acts on windows from a separate connection.
 * XvfbServer starts the server process and puts its display name in DISPLAY, which XClient reads
 * on construction, so a server has to be up before a client is made. Window searches walk the tree
 * from the root window, and key or close-box presses are sent as events without waiting for the
 * program's reaction.
 */
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>

namespace cv3::test {

namespace {

// Starts Xvfb on display `number`; returns its pid once it accepts clients, or -1 when it did not
// come up (the number was taken). The server keeps running when its last client leaves, instead of
// resetting and refusing clients for a moment.
int StartXvfb(int number) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        // Set in the child because a fork clears it; it survives the exec, so the server itself
        // gets SIGTERM when its parent goes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const std::string display = ":" + std::to_string(number);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when the exec fails. The exit closes the child's pipe end, so the parent
        // reads nothing and reports -1.
        _exit(127);
    }
    // The parent must drop its own write end, or the read below would never see end-of-file when
    // the server exits without writing.
    close(fds[1]);
    // Xvfb writes the number, with a newline, once it accepts clients; it exits when it cannot.
    std::string written;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') written += c;
    close(fds[0]);
    // For display 4321 the server writes "4321" and a newline, and the loop stops with "4321". An
    // early exit leaves the text empty, so the child is ended and reaped here.
    if (written == std::to_string(number)) return pid;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
}

bool Answers(const std::string& name) {
    Display* d = XOpenDisplay(name.c_str());
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

}  // namespace

XvfbServer::XvfbServer() {
    // Many test programs start servers at once; each tries random numbers far from the usual ones
    // until one comes up and answers.
    std::random_device random;
    std::uniform_int_distribution<int> numbers(200, 29999);
    for (int attempt = 0; attempt < 20 && pid_ < 0; ++attempt) {
        const int number = numbers(random);
        const int pid = StartXvfb(number);
        if (pid < 0) continue;
        name_ = ":" + std::to_string(number);
        // pid_ is set only after a real connection succeeds; until then the loop goes on, and the
        // check after it sees the failure.
        if (Answers(name_)) {
            pid_ = pid;
            break;
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (pid_ < 0) throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    setenv("DISPLAY", name_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    unsetenv("DISPLAY");
    kill(pid_, SIGTERM);
    // Waits until the server has ended, so no zombie process is left.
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

// Depth first, a parent before its children. IsViewable means that the window and all its
// ancestors are mapped, so a window created but not yet shown does not count.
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

// The test framework takes ownership of the environment and starts the server before the first
// test. The result exists so that a static variable's initialiser can make the call.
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
    // The search runs at least once, even with a zero timeout, then repeats about every 20 ms.
    do {
        std::vector<Window> found;
        CollectNamed(display_, DefaultRootWindow(display_), title, found);
        if (!found.empty()) return found.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

// Asks the program to close through the WM_DELETE_WINDOW protocol; the window stays until the
// program acts on it. With an empty event mask the message goes to the client that created the
// window.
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
    // Events carry a keycode, not a keysym, so the name is looked up in this server's keyboard
    // mapping.
    key.keycode = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    key.type = KeyPress;
    XSendEvent(display_, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(display_, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    // Xlib buffers requests; without the flush the events could stay in this process while the
    // test waits for their effect.
    XFlush(display_);
}

XClient::Geometry XClient::GeometryOf(XWindow window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent window, so the window's own origin is
    // translated to root coordinates instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::vector<std::uint32_t> XClient::Pixels(XWindow window, int x, int y, int width, int height) {
    XImage* image = XGetImage(display_, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("cannot read the window's pixels");
    std::vector<std::uint32_t> out;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // Swaps red and blue: 0x112233 gives 0x11 | 0x2200 | 0x330000, which is 0x332211.
            const unsigned long p = XGetPixel(image, i, j);
            // A 24-bit TrueColor visual: red in the high byte.
            out.push_back(std::uint32_t(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)));
        }
    XDestroyImage(image);
    return out;
}

}  // namespace cv3::test
