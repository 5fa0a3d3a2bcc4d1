// The two transfer windows, "STB to PC" (`TfrmUpLoad`) and "PC to STB" (`TfrmDownload`): a status
// line, a counter and the progress bar in a lowered panel, a Cancel button, and on the upload a retry
// line.
//
// The window shows what it is told and reports the user's two ways out (Cancel or Esc, and the close
// box); the transfer behind it decides what they mean and closes the window. GUI thread only.
#pragma once

#include "gui/ProgressWidget.h"
#include "gui/WindowModule.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <memory>
#include <string>

namespace cv3::gui {

class TransferWindow : public Fl_Window, public TransferWindowFace {
public:
    // The status line's text when the window opens.
    static constexpr const char* kWaiting = "Waiting for Tovix Connection...";

    void SetStatus(const std::string& text) override;   // Label1
    void SetCounter(const std::string& text) override;  // Label2, right-aligned at 352
    void SetRetry(const std::string& text) override;    // Label3; the upload window only
    void SetProgress(int percent) override { Progress1->Bar().SetProgress(percent); }
    void Open(std::function<void()> onCancel, std::function<void()> onCloseBox) override;
    void Hide() override { hide(); }
    void Detach() override;
    std::string StatusText() const { return Label1->label(); }
    std::string CounterText() const { return Label2->label(); }

    // Shows the window centred on the screen and above other windows.
    void ShowCentered();

    ProgressWidget& Progress() { return *Progress1; }

    // Cancel pressed (or Esc); the close box.
    std::function<void()> OnCancel;
    std::function<void()> OnCloseBox;

protected:
    TransferWindow(int width, int height, const char* caption, bool withRetryLine);

private:
    void SetText(Fl_Box& label, const std::string& text);
    static void CancelClicked(Fl_Widget*, void* window);
    static void CloseBoxClicked(Fl_Widget*, void* window);

    std::unique_ptr<Fl_RGB_Image> cross_;
    std::unique_ptr<Fl_RGB_Image> greyCross_;

protected:
    Fl_Group* Panel1;
    Fl_Box* Label1;
    Fl_Box* Label2;
    ProgressWidget* Progress1;
    Fl_Button* BitBtn1;
    Fl_Box* Label3 = nullptr;
};

class TfrmUpLoad final : public TransferWindow {
public:
    TfrmUpLoad() : TransferWindow(362, 59, "STB to PC", true) {}
};

class TfrmDownload final : public TransferWindow {
public:
    TfrmDownload() : TransferWindow(358, 58, "PC to STB", false) {}
};

}  // namespace cv3::gui
