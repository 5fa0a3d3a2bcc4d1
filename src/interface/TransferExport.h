// The body the two transfer exports share: run the dialog headless and tell the host the outcome.
//
// Without a window nobody can press Cancel, so the dialog also ends when the receiver has sent
// nothing for five minutes. CV3GetLastError() is then "" after a completed transfer (a completion's
// warning is not a failure) and the reason otherwise.
#pragma once

#include "transfer/TransferDialog.h"

#include <chrono>
#include <cstdint>

namespace cv3 {

inline constexpr std::chrono::minutes kHeadlessSilenceLimit{5};

// Returns the modal result, always 2.
std::int32_t RunTransferExport(TransferDialog& dialog);

// Tells the host how a transfer ended, as above, and returns the modal result, 2.
std::int32_t ReportTransferOutcome(const TransferOutcome& outcome);

}  // namespace cv3
