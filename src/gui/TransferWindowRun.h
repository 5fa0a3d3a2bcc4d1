// A transfer dialog shown in its window: "STB to PC" for an upload, "PC to STB" for a download.
//
// The window is the dialog's view: the status line, the counter, the retry line and the bar show what
// the protocol says, its error box is a real box above the window, and its warnings are notes (never
// a box). Cancel, Esc and the close box reach the dialog, which decides what they mean; the window
// goes when the transfer has ended. GUI thread, with the windows in use (Windows.h).
#pragma once

#include "gui/WindowModule.h"
#include "transfer/TransferDialog.h"
#include "transfer/TransferSeams.h"

namespace cv3::gui {

class TransferWindowView final : public TransferView {
public:
    explicit TransferWindowView(TransferWindowFace& window) : window_(window) {}
    void SetLabel1(std::string_view text) override { window_.SetStatus(std::string(text)); }
    void SetLabel2(std::string_view text) override { window_.SetCounter(std::string(text)); }
    void SetLabel3(std::string_view text) override { window_.SetRetry(std::string(text)); }
    void SetProgress(int percent) override { window_.SetProgress(percent); }
    void ErrorBox(std::string_view text) override;
    void Warning(std::string_view text) override;
    void Close() override { window_.Hide(); }

private:
    TransferWindowFace& window_;
};

// Opens `window` (centred, modal, above other windows), runs `dialog` in it until the transfer has
// ended, and hides it.
TransferOutcome RunInWindow(TransferDialog& dialog, TransferWindowFace& window);

}  // namespace cv3::gui
