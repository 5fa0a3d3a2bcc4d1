// What cv3 upload and download share: the line options, and running a dialog on the terminal with
// Ctrl-C as Cancel.
#pragma once

#include "Command.h"

#include "transfer/TransferDialog.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cv3::cli {

struct TransferOptions {
    std::string port;
    unsigned speed = 0;
    bool progress = false;
    bool noProgress = false;
    bool gui = false;

    // Adds --port DEV (a path, or Com1 ... Com4), --speed BPS, --progress, --no-progress and --gui.
    void AddTo(CLI::App& command);
    // With --gui: switches over to windows. Call before the dialog is made, since its timers belong
    // to the loop that is installed when they are created.
    void Prepare() const;
    // Sets the dialog's port and speed.
    void Apply(TransferDialog& dialog) const;
};

// Runs `dialog` until the transfer ends: with --gui through `inWindow` (which shows it in its window),
// else with the terminal view. Ctrl-C cancels it; the outcome is then Cancelled. Nothing is thrown
// for the outcome: the caller words it.
TransferOutcome RunTransfer(TransferDialog& dialog, const TransferOptions& options, std::int64_t totalBytes,
                            const std::function<TransferOutcome()>& inWindow);

// Ends a transfer that did not complete: exit 130 after Ctrl-C, else a Failure with its message.
void EndUnlessCompleted(const TransferOutcome& outcome, const std::string& leftBehind);

}  // namespace cv3::cli
