// The GUI-thread loop on Win32: the thread's message queue carries window messages, handed-over
// calls and timers alike.
//
// Its GUI thread is the thread that constructed it. A message-only window of that thread receives
// the hand-overs (posted, so they also run inside any message loop on the thread: a message box, a
// host's own loop) and the timers (`SetTimer`). `RunUntil` and `ProcessMessages` pump the thread's
// messages; keyboard messages for a window marked with `MarkAsDialog` go through the dialog
// navigation first, so that Esc presses its Cancel button. A WM_QUIT taken from the queue while the
// loop runs is posted again once it returns, for the host's own loop. Thread-safety and the rest of
// the contract as in toolkit/GuiLoop.h.
#pragma once

#include "toolkit/GuiLoop.h"

#include <memory>

namespace cv3::gui {

class Win32Loop final : public GuiLoop {
public:
    Win32Loop();
    ~Win32Loop() override;
    Win32Loop(const Win32Loop&) = delete;
    Win32Loop& operator=(const Win32Loop&) = delete;

    bool IsGuiThread() const override;
    void RunUntil(const std::function<bool()>& done) override;
    void ProcessMessages() override;
    bool Synchronize(const std::function<void()>& call, std::stop_token stop = {}) override;
    void Wake() override;
    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick) override;
    void StopTimer(TimerId id) override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Lets the loop route Esc and Enter of the top-level window `window` (an HWND) to its buttons.
void MarkAsDialog(void* window);

}  // namespace cv3::gui
