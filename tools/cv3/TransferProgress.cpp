/*
 * Keeps a transfer's state as one status line on stderr that is overwritten in place. The setters
 * only store a value and mark the line dirty; the timer's next tick draws it, so a burst of
 * updates costs one redraw. Warnings and error boxes first clear a line that is showing, so that
 * other output does not run into it. Close stops the timer and leaves the final state standing on
 * a line of its own.
 */
#include "TransferProgress.h"

#include "Command.h"
#include "Reports.h"

#include "toolkit/Rounding.h"

#include <algorithm>
#include <cstdio>

namespace cv3::cli {

namespace {

constexpr int kRedrawMs = 160;  // about six redraws a second
constexpr int kBarCells = 24;

// The transfer window's bar: blue at the left end, aqua at the right end of the full width.
constexpr int kFrom[3] = {0, 0, 255};
constexpr int kTo[3] = {0, 255, 255};

// From 1024 up the rate is shown in KiB/s: 1536 gives "1.5 KiB/s", 1000 gives "1000 B/s".
std::string Rate(double bytesPerSecond) {
    char text[32];
    if (bytesPerSecond >= 1024)
        std::snprintf(text, sizeof text, "%.1f KiB/s", bytesPerSecond / 1024);
    else
        std::snprintf(text, sizeof text, "%.0f B/s", bytesPerSecond);
    return text;
}

std::string Printable(std::string_view text) {
    std::string out(text);
    // A carriage return would send the cursor back to the line's start, and the rest would
    // overwrite the text.
    for (char& c : out)
        if (c == '\r') c = ' ';
    return out;
}

}  // namespace

TransferProgress::TransferProgress(TransferDialog& dialog, bool draw, std::int64_t totalBytes)
    : dialog_(dialog), draw_(draw), totalBytes_(totalBytes), start_(std::chrono::steady_clock::now()) {
    ticker_.SetInterval(kRedrawMs);
    ticker_.OnTimer = [this] {
        if (Interrupted()) dialog_.BitBtn1Click();
        if (dirty_) Redraw();
    };
    ticker_.SetEnabled(true);
}

// The timer's callback captures `this`, so it must not fire once the object is gone.
TransferProgress::~TransferProgress() { ticker_.SetEnabled(false); }

void TransferProgress::SetLabel3(std::string_view text) {
    label3_ = text;
    dirty_ = true;
}

void TransferProgress::SetProgress(int percent) {
    percent_ = percent;
    dirty_ = true;
}

std::string TransferProgress::Bar(int percent, int width, bool colour) {
    // 50 % of 24 cells fills 12. The clamp keeps both string lengths below from going negative
    // when the percentage is outside 0-100.
    const int filled = std::clamp(static_cast<int>(RoundHalfAway(percent / 100.0 * width)), 0, width);
    if (!colour)
        return "[" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(width - filled), '.') + "]";
    std::string bar;
    for (int i = 1; i <= width; ++i) {
        if (i <= filled) {
            const double t = static_cast<double>(i) / width;
            int c[3];
            // Blends by position: cell 1 of 24 gets green 255/24, rounded to 11, and the last cell
            // gets exactly kTo.
            for (int k = 0; k < 3; ++k) c[k] = static_cast<int>(RoundHalfEven(t * kTo[k] + (1 - t) * kFrom[k]));
            char cell[40];
            std::snprintf(cell, sizeof cell, "\033[48;2;%d;%d;%dm ", c[0], c[1], c[2]);
            bar += cell;
        } else {
            bar += "\033[48;2;0;0;0m ";
        }
    }
    return bar + "\033[0m";
}

void TransferProgress::Redraw() {
    dirty_ = false;
    if (!draw_) return;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double done = static_cast<double>(totalBytes_) * percent_ / 100;
    std::string line = label1_ + " " + label2_ + " " + Bar(percent_, kBarCells, style_.colour) + " " +
                       std::to_string(percent_) + "%";
    // Guards both divisions. With 401408 bytes, 25 % after 10 s is 100352 bytes, so 9.8 KiB/s and
    // 30 s left.
    if (elapsed > 0 && done > 0) {
        const double rate = done / elapsed;
        line += "  " + Rate(rate) + "  " + Duration((static_cast<double>(totalBytes_) - done) / rate) + " left";
    }
    if (!label3_.empty()) line += "  " + label3_;
    std::fputs((style_.ClearLine(shown_) + line).c_str(), stderr);
    std::fflush(stderr);
    shown_ = line.size();
    lineShown_ = true;
}

void TransferProgress::ClearLine() {
    if (!lineShown_) return;
    std::fputs(style_.ClearLine(shown_).c_str(), stderr);
    lineShown_ = false;
}

void TransferProgress::ErrorBox(std::string_view) { ClearLine(); }

void TransferProgress::Warning(std::string_view text) {
    ClearLine();
    Warn(Printable(text));
    // The status line was cleared for the warning; this makes the next tick draw it again.
    dirty_ = true;
}

void TransferProgress::Close() {
    ticker_.SetEnabled(false);
    if (lineShown_) {
        // The timer is already off, so the last values are drawn here.
        Redraw();
        std::fputs("\n", stderr);
        lineShown_ = false;
    }
}

}  // namespace cv3::cli
