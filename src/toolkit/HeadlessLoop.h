// The GUI-thread loop without windows: the command line's and the tests' loop.
//
// Its GUI thread is the thread that constructed it. Handed-over calls run in the order they were
// handed over; a timer's tick runs when the loop is pumped (`RunUntil`, `ProcessMessages`) at or
// after its due time. Thread-safety as in GuiLoop.h.
//
// With `Clock::Manual` time stands still until `AdvanceClock`: tests drive timers without waiting.
#pragma once

#include "toolkit/GuiLoop.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace cv3 {

class HeadlessLoop final : public GuiLoop {
public:
    enum class Clock { Steady, Manual };
    explicit HeadlessLoop(Clock clock = Clock::Steady);
    ~HeadlessLoop() override;
    HeadlessLoop(const HeadlessLoop&) = delete;
    HeadlessLoop& operator=(const HeadlessLoop&) = delete;

    bool IsGuiThread() const override;
    void RunUntil(const std::function<bool()>& done) override;
    void ProcessMessages() override;
    bool Synchronize(const std::function<void()>& call, std::stop_token stop = {}) override;
    void Wake() override;
    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick) override;
    void StopTimer(TimerId id) override;

    // GUI thread, `Clock::Manual` only. Moves time on by `step`, then runs the ticks that are due
    // (each timer at most once per call).
    void AdvanceClock(std::chrono::milliseconds step);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Handover;
    struct Timer {
        std::chrono::milliseconds interval;
        TimePoint due;
        std::shared_ptr<std::function<void()>> onTick;
    };

    TimePoint Now() const;
    // The timer that is due first, or end().
    std::map<TimerId, Timer>::iterator NextTimer();
    // Runs one queued call or one due tick; false when there was none. Called with `lock` held,
    // returns with it held, releases it while the work runs.
    bool RunOne(std::unique_lock<std::mutex>& lock);
    // Tells the callers of Synchronize that a hand-over has changed state; `lock` is held on entry
    // and on return.
    void Finished(std::unique_lock<std::mutex>& lock);

    const std::thread::id guiThread_;
    const Clock clock_;
    std::chrono::milliseconds manualTime_{0};

    std::mutex mutex_;
    // The GUI thread waits on `work_` for calls, wake-ups and timers; callers of Synchronize wait on
    // `finished_`. Both are notified after `mutex_` is released, so that the woken thread finds it
    // free instead of blocking on it once more: each hand-over of a serial byte pays for the wake-ups.
    std::condition_variable work_;
    std::condition_variable_any finished_;
    std::deque<std::shared_ptr<Handover>> queue_;
    std::map<TimerId, Timer> timers_;
    TimerId nextTimer_ = 1;
    bool woken_ = false;
};

}  // namespace cv3
