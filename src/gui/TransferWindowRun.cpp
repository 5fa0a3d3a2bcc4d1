#include "gui/TransferWindowRun.h"

#include "toolkit/Messages.h"

namespace cv3::gui {

void TransferWindowView::ErrorBox(std::string_view text) { Messages().ErrorBox(text); }

void TransferWindowView::Warning(std::string_view text) { Messages().Note(text); }

TransferOutcome RunInWindow(TransferDialog& dialog, TransferWindowFace& window) {
    // The window calls these from inside the module, which no exception may leave or enter
    // (WindowModule.h); the dialog catches its handlers' own.
    window.Open([&dialog]() noexcept { dialog.BitBtn1Click(); }, [&dialog]() noexcept { dialog.FormClose(); });
    TransferWindowView view(window);
    const TransferOutcome outcome = dialog.ShowModal(view);
    window.Hide();
    window.Detach();
    return outcome;
}

}  // namespace cv3::gui
