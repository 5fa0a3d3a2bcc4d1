// The message boxes on Win32, and the message sink that shows them.
//
// An error box is `MessageBoxA` with the caption "Error" and the error sign, a warning box the
// caption "Warning" and the warning sign; each has a single button, "Yes", and is modal to the
// thread's active window (a transfer window, or the host's). A CR in the text starts a new line.
// Notes never become boxes: they go to the debugger's output (`OutputDebugStringA`) and to stderr,
// as "<program>: note: <text>".
#pragma once

#include "toolkit/Messages.h"

#include <string>
#include <string_view>

namespace cv3::gui {

// Shows one box and returns when it is closed. GUI thread.
void ShowWin32MessageBox(bool error, std::string_view text);

// The windowed sink. Boxes asked for on another thread are shown on the GUI thread, and the caller
// waits for them.
class Win32MessageSink final : public MessageSink {
public:
    explicit Win32MessageSink(std::string program) : program_(program), notes_(std::move(program)) {}
    void ErrorBox(std::string_view text) override;
    void WarningBox(std::string_view text) override;
    void Note(std::string_view text) override;

private:
    std::string program_;
    StderrMessageSink notes_;
};

}  // namespace cv3::gui
