/*
 * Turns the shared line options into a configured dialog and runs it in one of two ways. With
 * --gui the caller's function shows the window while a local timer polls for Ctrl-C; otherwise a
 * TransferProgress view does both the drawing and the polling. Either way the outcome goes back to
 * the caller, who passes it to EndUnlessCompleted.
 */
#include "TransferRun.h"

#include "Reports.h"
#include "TransferProgress.h"

#include "toolkit/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace cv3::cli {

namespace {

using namespace std::chrono_literals;

// Nobody may be watching (a script): a receiver silent this long ends the transfer.
constexpr auto kSilenceLimit = 5min;

}  // namespace

void TransferOptions::AddTo(CLI::App& command) {
    command.add_option("--port", port, "serial device: a path (/dev/ttyUSB0, /dev/serial/by-id/...) or Com1-Com4")
        ->required();
    command.add_option("--speed", speed, "line speed in bit/s")
        ->required()
        ->check(CLI::IsMember({115200u, 57600u, 38400u, 19200u, 9600u}));
    auto* on = command.add_flag("--progress", progress, "draw the progress line even when stderr is not a terminal");
    auto* off = command.add_flag("--no-progress", noProgress, "never draw the progress line")->excludes(on);
    command.add_flag("--gui", gui,
                   "show the transfer window with its progress bar instead of the progress line (needs a display); "
                   "Cancel, Esc and the close box end the transfer")
        ->excludes(on)
        ->excludes(off);
}

void TransferOptions::Prepare() const {
    if (gui) RequireWindows();
}

void TransferOptions::Apply(TransferDialog& dialog) const {
    static constexpr TBaudrate kRates[] = {br115200, br57600, br38400, br19200, br9600};
    TBaudrate rate = br9600;
    // Finds the enumerator whose bit rate equals the number given. The option's check admits only
    // these five speeds, so the starting value br9600 stands just when 9600 was chosen.
    for (const TBaudrate r : kRates)
        if (BitsPerSecond(r) == speed) rate = r;
    dialog.SetPort(port, rate);
}

TransferOutcome RunTransfer(TransferDialog& dialog, const TransferOptions& options, std::int64_t totalBytes,
                            const std::function<TransferOutcome()>& inWindow) {
    CatchInterrupts();
    if (options.gui) {
        // Whoever watches the window cancels there; Ctrl-C in the terminal still works.
        TTimer interrupts;
        interrupts.SetInterval(150);
        interrupts.OnTimer = [&dialog] {
            if (Interrupted()) dialog.BitBtn1Click();
        };
        interrupts.SetEnabled(true);
        // The timer is a local object and must live until the window is done, so the call is made
        // inside this block.
        return inWindow();
    }
    dialog.SetSilenceLimit(kSilenceLimit);
    // Quiet wins over everything, then --progress forces the line; without either it is drawn only
    // on a terminal and without --no-progress.
    const bool draw = !Quiet() && (options.progress || (!options.noProgress && StderrIsTerminal()));
    TransferProgress view(dialog, draw, totalBytes);
    return dialog.ShowModal(view);
}

void EndUnlessCompleted(const TransferOutcome& outcome, const std::string& leftBehind) {
    switch (outcome.state) {
        case TransferOutcome::State::Completed: return;
        case TransferOutcome::State::Cancelled:
            std::fprintf(stderr, "cv3: cancelled; %s\n", leftBehind.c_str());
            // Cancelling sets the exit code and returns normally, while a failure throws. Callers
            // must therefore check the state themselves before they go on to use the result.
            SetExitCode(kExitInterrupted);
            return;
        default: {
            std::string message = outcome.message;  // a CR in the system's texts breaks the line
            std::replace(message.begin(), message.end(), '\r', '\n');
            throw Failure(message);
        }
    }
}

}  // namespace cv3::cli
