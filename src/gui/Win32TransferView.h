// A transfer window on Win32 as the dialog's view: the status line, the counter, the retry line and
// the bar show what the protocol says, its error box is a real box above the window, and its
// warnings are notes (never a box). GUI thread.
#pragma once

#include "gui/Win32TransferWindow.h"
#include "toolkit/Messages.h"
#include "transfer/TransferSeams.h"

namespace cv3::gui {

class Win32TransferView final : public TransferView {
public:
    explicit Win32TransferView(Win32TransferWindow& window) : window_(window) {}
    void SetLabel1(std::string_view text) override { window_.SetStatus(text); }
    void SetLabel2(std::string_view text) override { window_.SetCounter(text); }
    void SetLabel3(std::string_view text) override { window_.SetRetry(text); }
    void SetProgress(int percent) override { window_.SetProgress(percent); }
    void ErrorBox(std::string_view text) override { Messages().ErrorBox(text); }
    void Warning(std::string_view text) override { Messages().Note(text); }
    void Close() override { window_.Hide(); }

private:
    Win32TransferWindow& window_;
};

}  // namespace cv3::gui
