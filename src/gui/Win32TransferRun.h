// A transfer dialog shown in its Win32 window: "STB to PC" for an upload, "PC to STB" for a
// download. The window is shown centred, modal and above other windows; Cancel, Esc and the close
// box reach the dialog, which decides what they mean; the window goes when the transfer has ended.
// GUI thread, with the windows in use (Windows.h).
#pragma once

#include "transfer/TransferDialog.h"

namespace cv3::gui {

TransferOutcome ShowWin32TransferWindow(UploadDialog& dialog);
TransferOutcome ShowWin32TransferWindow(DownloadDialog& dialog);

}  // namespace cv3::gui
