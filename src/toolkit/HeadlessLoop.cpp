/*
 * Runs timer ticks and calls from other threads one at a time on the constructing thread.
 * Synchronize queues a Handover and sleeps on finished_; RunUntil or ProcessMessages takes it out
 * through RunOne, runs it and reports the new state. The queue, the timers, the hand-over states
 * and woken_ are shared under mutex_. That mutex is released around every handler and every done()
 * check, because these may call back into the loop and the mutex is not recursive.
 */
#include "toolkit/HeadlessLoop.h"

#include <algorithm>
#include <vector>

namespace cv3 {

struct HeadlessLoop::Handover {
    enum class State { Queued, Running, Done, Dropped };
    // Borrowed from the caller of Synchronize, who does not return while the loop may still use
    // it.
    const std::function<void()>* call;
    std::stop_token stop;
    State state = State::Queued;
};

HeadlessLoop::HeadlessLoop(Clock clock) : guiThread_(std::this_thread::get_id()), clock_(clock) {}

HeadlessLoop::~HeadlessLoop() = default;

bool HeadlessLoop::IsGuiThread() const { return std::this_thread::get_id() == guiThread_; }

HeadlessLoop::TimePoint HeadlessLoop::Now() const {
    return clock_ == Clock::Manual ? TimePoint{} + manualTime_ : std::chrono::steady_clock::now();
}

std::map<GuiLoop::TimerId, HeadlessLoop::Timer>::iterator HeadlessLoop::NextTimer() {
    // A linear scan; of timers due at the same moment, the one with the lowest id wins, since the
    // map is ordered by id.
    return std::min_element(timers_.begin(), timers_.end(),
                            [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
}

bool HeadlessLoop::RunOne(std::unique_lock<std::mutex>& lock) {
    const TimePoint now = Now();
    auto due = NextTimer();
    if (due != timers_.end() && due->second.due <= now) {
        // Set before the tick runs, so that a tick which re-enters the loop does not find itself
        // still due. With an interval of 100 ms, a tick due at 1000 but run at 1030 is next due at
        // 1130.
        due->second.due = now + due->second.interval;
        // A copy: the tick may stop, and so remove, its own timer.
        auto tick = due->second.onTick;
        lock.unlock();
        RunShowingErrors(*tick);
        lock.lock();
        return true;
    }
    while (!queue_.empty()) {
        auto handover = queue_.front();
        queue_.pop_front();
        if (handover->stop.stop_requested()) {
            handover->state = Handover::State::Dropped;
            Finished(lock);
            continue;
        }
        // Marked under the lock: from here on a stop request can no longer cancel the call, and
        // its caller waits for Done.
        handover->state = Handover::State::Running;
        lock.unlock();
        RunShowingErrors(*handover->call);
        lock.lock();
        handover->state = Handover::State::Done;
        Finished(lock);
        return true;
    }
    return false;
}

void HeadlessLoop::Finished(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    // All callers of Synchronize share this condition, so each must wake to look at its own
    // hand-over.
    finished_.notify_all();
    lock.lock();
}

void HeadlessLoop::RunUntil(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    for (;;) {
        lock.unlock();
        if (done()) return;
        lock.lock();
        if (RunOne(lock)) continue;
        // Wake may come between the done() check and the wait; the flag keeps it from being lost
        // and leads to one more check.
        if (woken_) {
            woken_ = false;
            continue;
        }
        const auto ready = [this] { return !queue_.empty() || woken_; };
        auto next = NextTimer();
        // Manual time does not pass by waiting, so a manual loop sleeps until a call or Wake
        // arrives, whatever its timers say.
        if (clock_ == Clock::Steady && next != timers_.end())
            work_.wait_until(lock, next->second.due, ready);
        else
            work_.wait(lock, ready);
    }
}

void HeadlessLoop::ProcessMessages() {
    std::unique_lock lock(mutex_);
    // Only what is pending now: a peer that keeps sending must not keep the caller here for ever.
    for (std::size_t budget = queue_.size() + timers_.size(); budget > 0 && RunOne(lock); --budget) {
    }
}

bool HeadlessLoop::Synchronize(const std::function<void()>& call, std::stop_token stop) {
    // Queued from the GUI thread, the call would wait for the very thread that has to run it.
    if (IsGuiThread()) {
        if (stop.stop_requested()) return false;
        RunShowingErrors(call);
        return true;
    }
    auto handover = std::make_shared<Handover>(Handover{&call, stop});
    std::unique_lock lock(mutex_);
    if (stop.stop_requested()) return false;
    queue_.push_back(handover);
    lock.unlock();
    work_.notify_one();
    lock.lock();
    using State = Handover::State;
    // Returns on completion or on a stop request, whichever is first; the state then tells how far
    // the call got.
    finished_.wait(lock, stop, [&] { return handover->state == State::Done || handover->state == State::Dropped; });
    switch (handover->state) {
    case State::Done:
        return true;
    case State::Running:
        // The stop came too late. The call may use the caller's locals, so this wait ignores the
        // token.
        finished_.wait(lock, [&] { return handover->state == State::Done; });
        return true;
    case State::Queued:
        // Removed under the lock, before the borrowed call pointer goes out of use.
        queue_.erase(std::find(queue_.begin(), queue_.end(), handover));
        return false;
    case State::Dropped:
        return false;
    }
    return false;
}

void HeadlessLoop::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    work_.notify_one();
}

GuiLoop::TimerId HeadlessLoop::StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick) {
    std::lock_guard lock(mutex_);
    // An interval of 0 would be due at every check, and as RunOne serves timers before the queue,
    // queued calls would never run.
    const auto step = std::max(interval, std::chrono::milliseconds(1));
    const TimerId id = nextTimer_++;
    timers_.emplace(id, Timer{step, Now() + step, std::make_shared<std::function<void()>>(std::move(onTick))});
    return id;
}

void HeadlessLoop::StopTimer(TimerId id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

void HeadlessLoop::AdvanceClock(std::chrono::milliseconds step) {
    std::unique_lock lock(mutex_);
    manualTime_ += step;
    const TimePoint now = Now();
    // Ids are collected first because ticks may add or remove timers. A step of 350 ms runs a 100
    // ms timer once, not three times, and its next tick is 100 ms after the new time.
    std::vector<TimerId> due;
    for (const auto& [id, timer] : timers_)
        if (timer.due <= now) due.push_back(id);
    for (TimerId id : due) {
        auto timer = timers_.find(id);
        if (timer == timers_.end()) continue;  // stopped by an earlier tick
        timer->second.due = now + timer->second.interval;
        auto tick = timer->second.onTick;
        lock.unlock();
        RunShowingErrors(*tick);
        lock.lock();
    }
}

}  // namespace cv3
