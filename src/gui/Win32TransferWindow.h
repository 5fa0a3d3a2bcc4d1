// The two transfer windows on Win32, "STB to PC" (`TfrmUpLoad`) and "PC to STB" (`TfrmDownload`):
// a status line, a counter and the progress bar in a lowered panel, a Cancel button with its red
// cross, and on the upload a retry line. Single fixed border with only the close box, above other
// windows, centred on the screen, in the button-face colour and "MS Sans Serif" at 8 points.
//
// The labels are static controls (a user's tools read them); the bar has no window of its own: the
// picture `TProgress` paints goes onto the window with `SetDIBitsToDevice`, at once for a progress or
// text change, in the window's paint for an exposure. The window shows what it is told and reports
// the user's two ways out (Cancel or Esc, and the close box); the transfer behind it decides what
// they mean and closes the window. Enter presses nothing. GUI thread only.
#pragma once

#include "toolkit/Progress.h"

#include <functional>
#include <string>
#include <string_view>

namespace cv3::gui {

class Win32TransferWindow final : private ProgressSurface {
public:
    enum class Kind { Upload, Download };
    // The status line's text when the window opens.
    static constexpr const char* kWaiting = "Waiting for Tovix Connection...";

    explicit Win32TransferWindow(Kind kind);
    ~Win32TransferWindow() override;
    Win32TransferWindow(const Win32TransferWindow&) = delete;
    Win32TransferWindow& operator=(const Win32TransferWindow&) = delete;

    void SetStatus(std::string_view text);   // Label1
    void SetCounter(std::string_view text);  // Label2, right edge at 350 in the panel
    void SetRetry(std::string_view text);    // Label3; the upload window only
    void SetProgress(int percent) { bar_.SetProgress(percent); }
    std::string StatusText() const;
    std::string CounterText() const;

    // Shows the window centred and above other windows, with the input focus on the window itself.
    void ShowCentered();
    void Hide();
    bool Shown() const;

    TProgress& Bar() { return bar_; }
    // How many pictures went to the screen at once (progress and text changes, not exposures).
    int ImmediatePaints() const { return immediatePaints_; }
    // The window (an HWND), for the tests and for modality.
    void* Handle() const { return window_; }

    // Where Progress1 lies in the window's client area.
    static constexpr int kBarLeft = 4 + 1;
    static constexpr int kBarTop = 3 + 20;

    // Cancel pressed (or Esc); the close box.
    std::function<void()> OnCancel;
    std::function<void()> OnCloseBox;

    struct Handlers;

private:
    void Present(const RgbCanvas& picture) override;
    void Invalidate() override;
    void SetText(void* label, std::string_view text, bool rightAligned);

    TProgress bar_;
    void* window_ = nullptr;
    void* label1_ = nullptr;
    void* label2_ = nullptr;
    void* label3_ = nullptr;
    void* paintDc_ = nullptr;
    int immediatePaints_ = 0;
};

// Text masks in a GDI font: the text printed black on white in a memory bitmap and read back.
class GdiProgressFont final : public ProgressFont {
public:
    explicit GdiProgressFont(void* font) : font_(font) {}  // an HFONT that outlives the masks' use
    TextMask Render(std::string_view text) const override;

private:
    void* font_;
};

}  // namespace cv3::gui
