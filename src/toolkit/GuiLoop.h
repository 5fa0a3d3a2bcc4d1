// The GUI thread's loop: where every handler of the system runs.
//
// One thread of the process is the GUI thread. It makes every call on the components (serial port,
// timers, windows) and runs every handler, so handlers never overlap. Other threads (the serial
// port's event thread) never call a component directly: they hand a call to the GUI thread with
// `Synchronize` and block until it has run.
//
// Two implementations exist: `HeadlessLoop` (command line, tests) and the windowed one, which also
// dispatches window events. Both keep this contract:
//
//   GUI thread only: RunUntil, ProcessMessages, StartTimer, StopTimer.
//   Any thread:      Synchronize, Wake, IsGuiThread.
//
//   - A handler (a synchronized call, a timer tick) that lets an exception escape is caught by the
//     loop and shown once through `Messages().ErrorBox` (`RunShowingErrors`); the loop, and the
//     thread that handed the call over, go on. The process never ends because of it.
//   - Handlers may re-enter the loop (`ProcessMessages`, a nested modal `RunUntil`), stop or start
//     timers (their own included) and destroy the objects that own them.
//
// The installed loop must outlive every thread that hands calls to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>

namespace cv3 {

class GuiLoop {
public:
    virtual ~GuiLoop() = default;

    // True when called on this loop's GUI thread.
    virtual bool IsGuiThread() const = 0;

    // GUI thread. The modal loop: runs handed-over calls, due timers and (windowed) window events
    // until `done()` returns true. `done` is checked before the first wait and after every piece of
    // work; call `Wake` when something it watches changes on another thread. May be nested.
    virtual void RunUntil(const std::function<bool()>& done) = 0;

    // GUI thread. Runs whatever is pending now (handed-over calls, due timers, window events) and
    // returns without waiting; for long work on the GUI thread that must keep the program alive.
    virtual void ProcessMessages() = 0;

    // Any thread. Runs `call` on the GUI thread and blocks until it has returned; on the GUI thread
    // itself it runs `call` at once. Returns true when `call` ran. When `stop` is requested before
    // `call` has started, `call` is dropped and never runs, and the caller is released at once with
    // false; this is how a closed component cancels a hand-over that is still queued. Once started,
    // `call` runs to its end and the caller waits for it. An exception escaping `call` is shown as
    // described above and never reaches the caller.
    virtual bool Synchronize(const std::function<void()>& call, std::stop_token stop = {}) = 0;

    // Any thread. Makes a running `RunUntil` check its condition again.
    virtual void Wake() = 0;

    // GUI thread. A periodic timer: `onTick` runs on the GUI thread every `interval` (the first time
    // one interval after the start) until `StopTimer`. A tick that is late does not pile up: the
    // next interval counts from the tick. Ids are never reused; stopping an unknown or stopped id
    // does nothing. Most code uses `TTimer` (Timer.h) instead.
    using TimerId = std::uint64_t;
    virtual TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick) = 0;
    virtual void StopTimer(TimerId id) = 0;
};

// The loop in force. The default is a `HeadlessLoop` whose GUI thread is the thread that first
// asks for it: a program calls `Gui()` (or creates a component) on its main thread before it
// starts other threads.
GuiLoop& Gui();

// Installs `loop` and returns the previous one; the caller keeps both alive. Null restores the
// default. Not thread-safe: install before components are created.
GuiLoop* SetGuiLoop(GuiLoop* loop);

// Installs a loop for the lifetime of the guard.
class ScopedGuiLoop {
public:
    explicit ScopedGuiLoop(GuiLoop& loop) : previous_(SetGuiLoop(&loop)) {}
    ~ScopedGuiLoop() { SetGuiLoop(previous_); }
    ScopedGuiLoop(const ScopedGuiLoop&) = delete;
    ScopedGuiLoop& operator=(const ScopedGuiLoop&) = delete;

private:
    GuiLoop* previous_;
};

// Runs a handler the way every loop must: an exception that escapes it is shown once through
// `Messages().ErrorBox` (its message, or "Unknown error") and goes no further.
void RunShowingErrors(const std::function<void()>& handler) noexcept;

}  // namespace cv3
