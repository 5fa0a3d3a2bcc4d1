/*
 * Runs a transfer dialog without a window and turns its outcome into the thread's last error.
 */
#include "interface/TransferExport.h"

#include "interface/Boundary.h"
#include "transfer/HeadlessTransferView.h"

namespace cv3 {

std::int32_t RunTransferExport(TransferDialog& dialog) {
    HeadlessTransferView view;
    dialog.SetSilenceLimit(kHeadlessSilenceLimit);
    return ReportTransferOutcome(dialog.ShowModal(view));
}

std::int32_t ReportTransferOutcome(const TransferOutcome& outcome) {
    // With 2 returned either way, only this text reveals a failure.
    if (outcome.state != TransferOutcome::State::Completed) SetLastError(outcome.message);
    return 2;
}

}  // namespace cv3
