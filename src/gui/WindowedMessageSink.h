// The message sink of a process that has switched over to windows: error and warning boxes are real
// boxes of the window module, notes go to stderr and never become boxes.
#pragma once

#include "gui/WindowModule.h"
#include "toolkit/Messages.h"

#include <string>
#include <string_view>

namespace cv3::gui {

// Boxes asked for on another thread are shown on the GUI thread, and the caller waits for them.
class WindowedMessageSink final : public MessageSink {
public:
    WindowedMessageSink(std::string program, WindowModule& module) : notes_(std::move(program)), module_(module) {}
    void ErrorBox(std::string_view text) override;
    void WarningBox(std::string_view text) override;
    void Note(std::string_view text) override { notes_.Note(text); }

private:
    StderrMessageSink notes_;
    WindowModule& module_;
};

}  // namespace cv3::gui
