#include "gui/TransferWindowRun.h"

#include "toolkit/Messages.h"

namespace cv3::gui {

void TransferWindowView::ErrorBox(std::string_view text) { Messages().ErrorBox(text); }

void TransferWindowView::Warning(std::string_view text) { Messages().Note(text); }

TransferOutcome RunInWindow(TransferDialog& dialog, TransferWindowFace& window) {
    window.Open([&dialog] { dialog.BitBtn1Click(); }, [&dialog] { dialog.FormClose(); });
    TransferWindowView view(window);
    const TransferOutcome outcome = dialog.ShowModal(view);
    window.Hide();
    window.Detach();
    return outcome;
}

}  // namespace cv3::gui
