#include "gui/WindowHints.h"

#include <FL/x.H>

namespace cv3::gui {

void UseDialogFrame(Fl_Window& window) {
    // The Motif hints, which window managers still read for this.
    struct {
        unsigned long flags;
        unsigned long functions;
        unsigned long decorations;
        long inputMode;
        unsigned long status;
    } hints{};
    constexpr unsigned long kFunctions = 1, kDecorations = 2;
    constexpr unsigned long kFuncMove = 4, kFuncClose = 32;
    constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16;
    hints.flags = kFunctions | kDecorations;
    hints.functions = kFuncMove | kFuncClose;
    hints.decorations = kDecorBorder | kDecorTitle | kDecorMenu;
    const Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, fl_xid(&window), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
}

void KeepAbove(Fl_Window& window) {
    // A mapped window asks the window manager through a client message to the root window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = fl_xid(&window);
    event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[3] = 1;  // from an ordinary application
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(fl_display);
}

}  // namespace cv3::gui
