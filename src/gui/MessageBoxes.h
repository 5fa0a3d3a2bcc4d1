// The modal message boxes, and the message sink that shows them.
//
// An error or warning box shows the text (a CR starts a new line) beside its sign and a single Yes
// button, and runs modally until Yes or the close box is pressed. Notes never become boxes: they go
// to stderr.
#pragma once

#include "toolkit/Messages.h"

#include <string>
#include <string_view>

namespace cv3::gui {

enum class BoxKind { Error, Warning };

// Shows one box and returns when it is closed. GUI thread, with the windows in use (Windows.h).
void ShowMessageBox(BoxKind kind, std::string_view text);

// The windowed sink. Boxes asked for on another thread are shown on the GUI thread, and the caller
// waits for them.
class FltkMessageSink final : public MessageSink {
public:
    explicit FltkMessageSink(std::string program) : notes_(std::move(program)) {}
    void ErrorBox(std::string_view text) override;
    void WarningBox(std::string_view text) override;
    void Note(std::string_view text) override { notes_.Note(text); }

private:
    StderrMessageSink notes_;
};

}  // namespace cv3::gui
