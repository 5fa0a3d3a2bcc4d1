/*
 * Shows boxes through the GUI loop's `Synchronize`; the lambdas may capture `text` by reference
 * because the caller waits.
 */
#include "gui/WindowedMessageSink.h"

#include "toolkit/GuiLoop.h"

namespace cv3::gui {

void WindowedMessageSink::ErrorBox(std::string_view text) {
    Gui().Synchronize([&] { module_.ShowMessageBox(BoxKind::Error, text); });
}

void WindowedMessageSink::WarningBox(std::string_view text) {
    Gui().Synchronize([&] { module_.ShowMessageBox(BoxKind::Warning, text); });
}

}  // namespace cv3::gui
