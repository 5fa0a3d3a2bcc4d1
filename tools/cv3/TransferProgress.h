// The terminal's transfer window for cv3 upload and download: a status line on stderr with the
// block counter (or offset), a progress bar in the transfer window's gradient (in plain characters
// where the terminal has no 24-bit colour or colour is turned off, TerminalStyle.h), the rate and the
// time left, and the retry line when there is one.
//
// Redrawn at most about six times a second, from a timer on the GUI-thread loop, and only when drawing
// is on (stderr is a terminal, or --progress). The same timer turns Ctrl-C into Cancel. Errors are
// left to the command, which names them once; warnings are printed as they come.
#pragma once

#include "TerminalStyle.h"

#include "transfer/TransferDialog.h"
#include "transfer/TransferSeams.h"
#include "toolkit/Timer.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace cv3::cli {

class TransferProgress final : public TransferView {
public:
    // `totalBytes` is what 100 % stands for (the image, or the file sent), for rate and time left.
    TransferProgress(TransferDialog& dialog, bool draw, std::int64_t totalBytes);
    ~TransferProgress() override;

    void SetLabel1(std::string_view text) override { label1_ = text, dirty_ = true; }
    void SetLabel2(std::string_view text) override { label2_ = text, dirty_ = true; }
    void SetLabel3(std::string_view text) override;
    void SetProgress(int percent) override;
    void ErrorBox(std::string_view text) override;
    void Warning(std::string_view text) override;
    void Close() override;

    // The bar of `width` cells for `percent`: in the window's colours as 24-bit ANSI escapes when
    // `colour`, else "[####....]" in plain characters (exposed for tests).
    static std::string Bar(int percent, int width, bool colour);

private:
    void Redraw();
    void ClearLine();

    const TerminalStyle style_ = TerminalStyle::FromEnvironment();
    TransferDialog& dialog_;
    const bool draw_;
    const std::int64_t totalBytes_;
    const std::chrono::steady_clock::time_point start_;
    TTimer ticker_;
    std::string label1_, label2_, label3_;
    int percent_ = 0;
    bool dirty_ = false;
    bool lineShown_ = false;
    std::size_t shown_ = 0;  // characters of the line drawn last
};

}  // namespace cv3::cli
