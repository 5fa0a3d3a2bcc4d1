// The modal message boxes.
//
// An error or warning box shows the text (a CR starts a new line) beside its sign and a single Yes
// button, and runs modally until Yes or the close box is pressed. The sink that shows them is
// WindowedMessageSink.h.
#pragma once

#include "gui/WindowModule.h"

#include <string_view>

namespace cv3::gui {

// Shows one box and returns when it is closed. GUI thread, with the display open (Display.h).
void ShowMessageBox(BoxKind kind, std::string_view text);

}  // namespace cv3::gui
