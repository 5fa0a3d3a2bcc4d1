// Switching the process over to windows, and what the windows then offer.
//
// The build chooses the implementation: Windows.posix.cpp loads the FLTK windows as a module when
// they are first asked for (WindowModule.h); Windows.headless.cpp serves a build without the GUI
// (CV3_WITH_GUI=OFF), where no display ever opens and everything stays headless.
#pragma once

#include "transfer/TransferDialog.h"
#include "transfer/TransferSeams.h"

#include <string>

namespace cv3::gui {

// The windows of a process that has switched over to them. GUI thread.
class Windows {
public:
    virtual ~Windows() = default;
    // The about box, shown until it is closed; returns 2.
    virtual int ShowAboutBox() = 0;
    // `dialog` run in its transfer window (TransferWindowRun.h) until the transfer has ended.
    virtual TransferOutcome ShowTransferWindow(UploadDialog& dialog) = 0;
    virtual TransferOutcome ShowTransferWindow(DownloadDialog& dialog) = 0;
};

// When a display can be opened: installs the windowed loop and message sink (real error and warning
// boxes; notes on stderr as "<program>: note: ..."), once for the life of the process, and returns
// the windows. Otherwise changes nothing and returns null; when a display is named but the windows
// cannot be loaded, says why in a note. Asks once; later calls give the same answer. The calling
// thread becomes the GUI thread; call it before any component is created.
Windows* UseWindows(const std::string& program);

// The windows once UseWindows has installed them, else null.
Windows* WindowsInUse();

// Why UseWindows returned null, for a user who asked for windows.
const char* NoWindowsReason();

}  // namespace cv3::gui
