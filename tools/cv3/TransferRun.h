// What cv3 upload and download share: the line options, and running a dialog on the terminal with
// Ctrl-C as Cancel.
#pragma once

#include "Command.h"

#include "serial/TransferDialog.h"

#include <cstdint>
#include <string>

namespace cv3::cli {

struct TransferOptions {
    std::string port;
    unsigned speed = 0;
    bool progress = false;
    bool noProgress = false;

    // Adds --port DEV (a path, or Com1 ... Com4), --speed BPS, --progress and --no-progress.
    void AddTo(CLI::App& command);
    // Sets the dialog's port and speed.
    void Apply(TransferDialog& dialog) const;
};

// Runs `dialog` with the terminal view until the transfer ends. Ctrl-C cancels it; the outcome is
// then Cancelled. Nothing is thrown for the outcome: the caller words it.
TransferOutcome RunTransfer(TransferDialog& dialog, const TransferOptions& options, std::int64_t totalBytes);

// Ends a transfer that did not complete: exit 130 after Ctrl-C, else a Failure with its message.
void EndUnlessCompleted(const TransferOutcome& outcome, const std::string& leftBehind);

}  // namespace cv3::cli
