#include "gui/FltkLoop.h"

#include <FL/Fl.H>

#include <atomic>

namespace cv3::gui {

namespace {

// Fl::wait without windows returns at once; with a time-out it always waits for something to happen.
constexpr double kForever = 1e20;

// FLTK cannot take back a wake-up once posted, so the wake-up names no loop: it serves whichever
// loop is alive when it arrives.
std::atomic<FltkLoop*> g_live{nullptr};

}  // namespace

struct FltkLoop::Handover {
    enum class State { Queued, Running, Done, Dropped };
    explicit Handover(const std::function<void()>& c) : call(c) {}
    const std::function<void()>& call;
    State state = State::Queued;
};

struct FltkLoop::Timer {
    HandlerRunner run;
    double seconds;
    std::shared_ptr<std::function<void()>> onTick;
};

FltkLoop::FltkLoop(HandlerRunner run) : run_(run), guiThread_(std::this_thread::get_id()) {
    // The first lock switches on FLTK's thread support (the wake-up channel); the GUI thread keeps
    // the lock, and Fl::wait gives it up while it waits.
    Fl::lock();
    // FLTK creates the lock of its wake-up ring on first use, unguarded: use it here, on the GUI
    // thread, before any other thread can post a wake-up.
    Fl::awake([](void*) {}, nullptr);
    g_live.store(this);
}

FltkLoop::~FltkLoop() {
    for (auto& [id, timer] : timers_) Fl::remove_timeout(Tick, timer.get());
    g_live.store(nullptr);
    std::unique_lock lock(mutex_);
    // Callers still waiting are released as if they had been stopped; the mutex and the condition
    // they wait on live until the last of them has left.
    for (auto& h : queue_) h->state = Handover::State::Dropped;
    queue_.clear();
    changed_.notify_all();
    changed_.wait(lock, [this] { return callers_ == 0; });
}

bool FltkLoop::IsGuiThread() const { return std::this_thread::get_id() == guiThread_; }

void RunFltkUntil(const std::function<bool()>& done) {
    // Drawing is work too: a condition may wait for the windows to be drawn.
    Fl::flush();
    while (!done()) {
        Fl::wait(kForever);
        Fl::flush();
    }
}

void FltkLoop::RunUntil(const std::function<bool()>& done) { RunFltkUntil(done); }

void FltkLoop::ProcessMessages() { Fl::check(); }

bool FltkLoop::Synchronize(const std::function<void()>& call, std::stop_token stop) {
    if (IsGuiThread()) {
        run_(call);
        return true;
    }
    auto handover = std::make_shared<Handover>(call);
    std::unique_lock lock(mutex_);
    ++callers_;
    queue_.push_back(handover);
    // One wake-up serves the whole queue, so FLTK's small wake-up ring never fills.
    if (!drainPosted_) {
        drainPosted_ = true;
        lock.unlock();
        Fl::awake(Drain, nullptr);
        lock.lock();
    }
    const auto finished = [&] {
        return handover->state == Handover::State::Done || handover->state == Handover::State::Dropped;
    };
    changed_.wait(lock, stop, finished);
    if (handover->state == Handover::State::Queued) handover->state = Handover::State::Dropped;
    // Once started, a call runs to its end and its caller waits for it.
    changed_.wait(lock, finished);
    --callers_;
    changed_.notify_all();
    return handover->state == Handover::State::Done;
}

void FltkLoop::Drain(void*) {
    FltkLoop* self = g_live.load();
    if (!self) return;
    std::unique_lock lock(self->mutex_);
    self->drainPosted_ = false;
    while (!self->queue_.empty()) {
        std::shared_ptr<Handover> handover = self->queue_.front();
        self->queue_.pop_front();
        if (handover->state == Handover::State::Dropped) continue;
        handover->state = Handover::State::Running;
        lock.unlock();
        self->run_(handover->call);
        lock.lock();
        handover->state = Handover::State::Done;
        self->changed_.notify_all();
    }
}

void FltkLoop::Wake() { Fl::awake(static_cast<void*>(nullptr)); }

GuiLoop::TimerId FltkLoop::StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick) {
    const TimerId id = nextTimer_++;
    auto timer = std::make_unique<Timer>(
        Timer{run_, interval.count() / 1000.0, std::make_shared<std::function<void()>>(std::move(onTick))});
    Fl::add_timeout(timer->seconds, Tick, timer.get());
    timers_.emplace(id, std::move(timer));
    return id;
}

void FltkLoop::StopTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    Fl::remove_timeout(Tick, it->second.get());
    timers_.erase(it);
}

void FltkLoop::Tick(void* data) {
    auto* timer = static_cast<Timer*>(data);
    // Re-armed before the handler runs, so that the next interval counts from this tick and a handler
    // that stops its own timer (and frees it) removes the next tick too.
    Fl::add_timeout(timer->seconds, Tick, timer);
    // The handler may stop its timer and free it.
    const HandlerRunner run = timer->run;
    const std::shared_ptr<std::function<void()>> onTick = timer->onTick;
    run(*onTick);
    // Fl::wait returns only when something happens after its timeouts have run: the wake-up makes a
    // RunUntil check a condition that this tick may have made true, instead of at the next event.
    Fl::awake(static_cast<void*>(nullptr));
}

}  // namespace cv3::gui
