/*
 * Runs a transfer dialog inside a window that lives just as long as the call; uploads and
 * downloads differ only in the window's kind.
 */
#include "gui/Win32TransferRun.h"

#include "gui/Win32Shared.h"
#include "gui/Win32TransferView.h"

namespace cv3::gui {

namespace {

TransferOutcome RunInWindow(TransferDialog& dialog, Win32TransferWindow::Kind kind) {
    Win32TransferWindow window(kind);
    window.OnCancel = [&dialog] { dialog.BitBtn1Click(); };
    window.OnCloseBox = [&dialog] { dialog.FormClose(); };
    window.ShowCentered();
    // Declared after the window and so destroyed before it: the other windows are enabled while
    // this one still exists.
    const ModalScope modal(window.Handle());
    Win32TransferView view(window);
    return dialog.ShowModal(view);
}

}  // namespace

TransferOutcome ShowWin32TransferWindow(UploadDialog& dialog) {
    return RunInWindow(dialog, Win32TransferWindow::Kind::Upload);
}

TransferOutcome ShowWin32TransferWindow(DownloadDialog& dialog) {
    return RunInWindow(dialog, Win32TransferWindow::Kind::Download);
}

}  // namespace cv3::gui
