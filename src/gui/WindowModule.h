// The window module: the FLTK windows built as a shared library of their own (libcv3gui.so), loaded
// beside this code (toolkit/SiblingLibrary.h) only when a window is about to open, so that a process
// that shows none never maps FLTK or X11 (Windows.posix.cpp loads it).
//
// The module and its host share no symbols: the host finds the one entry `Cv3WindowModule`, and
// everything else is virtual calls on the objects below, both ways (the loop's handlers come back
// through the runner the host hands over). Host and module come from one build: the entry answers
// only a host of its own version. No exception crosses between them, either way: cv3 carries its own
// unwinder, which cannot unwind the module's frames, nor the module's its frames.
#pragma once

#include "toolkit/GuiLoop.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cv3::gui {

enum class BoxKind { Error, Warning };
enum class TransferKind { Upload, Download };

// Runs one handler of the loop and keeps its exceptions from the loop (the host's RunShowingErrors).
using HandlerRunner = void (*)(const std::function<void()>& handler) noexcept;

// A transfer window as its run sees it (TransferWindowRun.h). GUI thread only.
class TransferWindowFace {
public:
    virtual ~TransferWindowFace() = default;
    virtual void SetStatus(const std::string& text) = 0;   // the status line
    virtual void SetCounter(const std::string& text) = 0;  // the block counter
    virtual void SetRetry(const std::string& text) = 0;    // the retry line (upload only)
    virtual void SetProgress(int percent) = 0;
    // Shows the window centred, modal and above other windows; from now on Cancel (or Esc) calls
    // `onCancel` and the close box `onCloseBox`.
    virtual void Open(std::function<void()> onCancel, std::function<void()> onCloseBox) = 0;
    // Hides the window; the two calls stay until Detach. May be called from inside them.
    virtual void Hide() = 0;
    // Forgets the two calls; not from inside them.
    virtual void Detach() = 0;
};

// What the module offers. GUI thread only, except as GuiLoop says for the loop.
class WindowModule {
public:
    // Whether a display can be opened (Display.h); asks once.
    virtual bool OpenDisplay() = 0;
    // The FLTK loop (FltkLoop.h), made once on the calling thread, which becomes the GUI thread, and
    // kept for the life of the process; every handler runs through `run`.
    virtual GuiLoop& Loop(HandlerRunner run) = 0;
    // One modal box (MessageBoxes.h), shown until it is closed.
    virtual void ShowMessageBox(BoxKind kind, std::string_view text) = 0;
    // The about box (AboutBox.h), shown until it is closed; returns 2.
    virtual int ShowAboutBox() = 0;
    // A new transfer window: "STB to PC" for an upload, "PC to STB" for a download.
    virtual std::unique_ptr<TransferWindowFace> MakeTransferWindow(TransferKind kind) = 0;

protected:
    ~WindowModule() = default;
};

// The module's one entry: its windows for a host of `version` (the build's version), else null.
inline constexpr const char* kWindowModuleName = "cv3gui";
inline constexpr const char* kWindowModuleEntry = "Cv3WindowModule";
using WindowModuleEntry = WindowModule* (*)(const char* version);

}  // namespace cv3::gui
