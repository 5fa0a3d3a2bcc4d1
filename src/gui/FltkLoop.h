// The GUI-thread loop on FLTK: window events, handed-over calls and timers in one loop.
//
// Its GUI thread is the thread that constructed it, which must be the thread that opened the display
// (`OpenDisplay`). Handed-over calls are queued and run from FLTK's thread wake-up, so they also run
// inside any FLTK loop on that thread (a message box, a modal window); timers are FLTK timeouts.
// Every handler runs through the runner it is given (the host's RunShowingErrors, WindowModule.h).
// Thread-safety and the rest of the contract as in toolkit/GuiLoop.h.
#pragma once

#include "gui/WindowModule.h"
#include "toolkit/GuiLoop.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace cv3::gui {

class FltkLoop final : public GuiLoop {
public:
    explicit FltkLoop(HandlerRunner run);
    ~FltkLoop() override;
    FltkLoop(const FltkLoop&) = delete;
    FltkLoop& operator=(const FltkLoop&) = delete;

    bool IsGuiThread() const override;
    void RunUntil(const std::function<bool()>& done) override;
    void ProcessMessages() override;
    bool Synchronize(const std::function<void()>& call, std::stop_token stop = {}) override;
    void Wake() override;
    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick) override;
    void StopTimer(TimerId id) override;

private:
    struct Handover;
    struct Timer;

    static void Drain(void*);
    static void Tick(void* timer);

    const HandlerRunner run_;
    const std::thread::id guiThread_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::shared_ptr<Handover>> queue_;
    bool drainPosted_ = false;
    // Callers of Synchronize from other threads that have not yet left it.
    int callers_ = 0;
    std::map<TimerId, std::unique_ptr<Timer>> timers_;
    TimerId nextTimer_ = 1;
};

// Runs FLTK's loop on the GUI thread until `done()`: window events, wake-ups (and so handed-over
// calls) and timeouts. `done` is checked first and after every piece of work.
void RunFltkUntil(const std::function<bool()>& done);

}  // namespace cv3::gui
