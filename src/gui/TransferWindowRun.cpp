#include "gui/TransferWindowRun.h"

#include "toolkit/Messages.h"

namespace cv3::gui {

void TransferWindowView::ErrorBox(std::string_view text) { Messages().ErrorBox(text); }

void TransferWindowView::Warning(std::string_view text) { Messages().Note(text); }

TransferOutcome RunInWindow(TransferDialog& dialog, TransferWindow& window) {
    window.OnCancel = [&dialog] { dialog.BitBtn1Click(); };
    window.OnCloseBox = [&dialog] { dialog.FormClose(); };
    window.ShowCentered();
    TransferWindowView view(window);
    const TransferOutcome outcome = dialog.ShowModal(view);
    window.hide();
    window.OnCancel = nullptr;
    window.OnCloseBox = nullptr;
    return outcome;
}

TransferOutcome ShowTransferWindow(UploadDialog& dialog) {
    TfrmUpLoad window;
    return RunInWindow(dialog, window);
}

TransferOutcome ShowTransferWindow(DownloadDialog& dialog) {
    TfrmDownload window;
    return RunInWindow(dialog, window);
}

}  // namespace cv3::gui
