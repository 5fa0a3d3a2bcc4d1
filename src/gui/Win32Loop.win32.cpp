#include "gui/Win32Loop.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace cv3::gui {

namespace {

constexpr UINT kDrain = WM_APP + 1;
constexpr UINT kWake = WM_APP + 2;
constexpr const char* kClassName = "CV3GuiLoop";
constexpr const char* kDialogProperty = "CV3Dialog";
// At most this many messages per ProcessMessages: a peer that keeps sending must not keep the
// caller there for ever.
constexpr int kPendingBudget = 1000;

LRESULT CALLBACK LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace

struct Win32Loop::State {
    struct Handover {
        enum class Kind { Queued, Running, Done, Dropped };
        explicit Handover(const std::function<void()>& c) : call(c) {}
        const std::function<void()>& call;
        Kind kind = Kind::Queued;
    };
    struct Timer {
        UINT interval;
        std::shared_ptr<std::function<void()>> onTick;
    };

    const DWORD guiThread = GetCurrentThreadId();
    HWND window = nullptr;
    std::mutex mutex;
    std::condition_variable_any changed;
    std::deque<std::shared_ptr<Handover>> queue;
    bool drainPosted = false;
    bool wakePosted = false;
    // Callers of Synchronize from other threads that have not yet left it.
    int callers = 0;
    std::map<UINT_PTR, Timer> timers;
    TimerId nextTimer = 1;
    // A WM_QUIT taken from the queue by one of the loops, to be posted again.
    bool quit = false;
    WPARAM quitCode = 0;
    int depth = 0;

    void Drain();
    void Tick(UINT_PTR id);
    // Dispatches one message taken from the queue.
    void Dispatch(MSG& message);
    // Posts a WM_QUIT taken meanwhile again, once the outermost loop leaves.
    void Leave();
};

namespace {

LRESULT CALLBACK LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<Win32Loop::State*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (state) {
        switch (message) {
        case kDrain:
            state->Drain();
            return 0;
        case kWake: {
            std::lock_guard lock(state->mutex);
            state->wakePosted = false;
            return 0;
        }
        case WM_TIMER:
            state->Tick(wParam);
            return 0;
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterLoopClass() {
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = LoopProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExA(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

void Win32Loop::State::Drain() {
    std::unique_lock lock(mutex);
    drainPosted = false;
    // Only the calls queued now; a call handed over meanwhile posts the next drain, so that the loop
    // looks at its condition between them.
    for (std::size_t budget = queue.size(); budget > 0 && !queue.empty(); --budget) {
        std::shared_ptr<Handover> handover = queue.front();
        queue.pop_front();
        if (handover->kind == Handover::Kind::Dropped) continue;
        handover->kind = Handover::Kind::Running;
        lock.unlock();
        RunShowingErrors(handover->call);
        lock.lock();
        handover->kind = Handover::Kind::Done;
        changed.notify_all();
    }
    if (!queue.empty() && !drainPosted) drainPosted = PostMessageA(window, kDrain, 0, 0) != 0;
}

void Win32Loop::State::Tick(UINT_PTR id) {
    auto timer = timers.find(id);
    if (timer == timers.end()) {
        KillTimer(window, id);
        return;
    }
    // Set again before the handler runs, so that the next interval counts from this tick.
    SetTimer(window, id, timer->second.interval, nullptr);
    // A copy: the tick may stop, and so remove, its own timer.
    const std::shared_ptr<std::function<void()>> onTick = timer->second.onTick;
    RunShowingErrors(*onTick);
}

void Win32Loop::State::Dispatch(MSG& message) {
    if (message.message == WM_QUIT) {
        quit = true;
        quitCode = message.wParam;
        return;
    }
    const HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root && GetPropA(root, kDialogProperty) && IsDialogMessageA(root, &message)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

void Win32Loop::State::Leave() {
    if (--depth > 0 || !quit) return;
    quit = false;
    PostQuitMessage(static_cast<int>(quitCode));
}

Win32Loop::Win32Loop() : state_(std::make_unique<State>()) {
    RegisterLoopClass();
    state_->window = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(state_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state_.get()));
}

Win32Loop::~Win32Loop() {
    State& s = *state_;
    for (const auto& [id, timer] : s.timers) KillTimer(s.window, id);
    s.timers.clear();
    SetWindowLongPtrA(s.window, GWLP_USERDATA, 0);
    DestroyWindow(s.window);
    std::unique_lock lock(s.mutex);
    // Callers still waiting are released as if they had been stopped; the state they wait on lives
    // until the last of them has left.
    for (auto& handover : s.queue) handover->kind = State::Handover::Kind::Dropped;
    s.queue.clear();
    s.changed.notify_all();
    s.changed.wait(lock, [&s] { return s.callers == 0; });
}

bool Win32Loop::IsGuiThread() const { return GetCurrentThreadId() == state_->guiThread; }

void Win32Loop::RunUntil(const std::function<bool()>& done) {
    State& s = *state_;
    ++s.depth;
    while (!done()) {
        MSG message;
        if (GetMessageA(&message, nullptr, 0, 0) == -1) break;
        s.Dispatch(message);
    }
    s.Leave();
}

void Win32Loop::ProcessMessages() {
    State& s = *state_;
    ++s.depth;
    MSG message;
    for (int budget = kPendingBudget; budget > 0 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); --budget)
        s.Dispatch(message);
    s.Leave();
}

bool Win32Loop::Synchronize(const std::function<void()>& call, std::stop_token stop) {
    if (IsGuiThread()) {
        if (stop.stop_requested()) return false;
        RunShowingErrors(call);
        return true;
    }
    State& s = *state_;
    using Kind = State::Handover::Kind;
    auto handover = std::make_shared<State::Handover>(call);
    std::unique_lock lock(s.mutex);
    if (stop.stop_requested()) return false;
    ++s.callers;
    s.queue.push_back(handover);
    // One posted message serves the whole queue, so the thread's queue never fills with them.
    if (!s.drainPosted) s.drainPosted = PostMessageA(s.window, kDrain, 0, 0) != 0;
    const auto finished = [&] { return handover->kind == Kind::Done || handover->kind == Kind::Dropped; };
    s.changed.wait(lock, stop, finished);
    if (handover->kind == Kind::Queued) handover->kind = Kind::Dropped;
    // Once started, a call runs to its end and its caller waits for it.
    s.changed.wait(lock, finished);
    --s.callers;
    s.changed.notify_all();
    return handover->kind == Kind::Done;
}

void Win32Loop::Wake() {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (!s.wakePosted) s.wakePosted = PostMessageA(s.window, kWake, 0, 0) != 0;
}

GuiLoop::TimerId Win32Loop::StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick) {
    State& s = *state_;
    const TimerId id = s.nextTimer++;
    const auto key = static_cast<UINT_PTR>(id);
    const UINT step = static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(interval.count(), USER_TIMER_MINIMUM));
    s.timers[key] = State::Timer{step, std::make_shared<std::function<void()>>(std::move(onTick))};
    SetTimer(s.window, key, step, nullptr);
    return id;
}

void Win32Loop::StopTimer(TimerId id) {
    State& s = *state_;
    const auto key = static_cast<UINT_PTR>(id);
    if (s.timers.erase(key) == 0) return;
    KillTimer(s.window, key);
}

void MarkAsDialog(void* window) { SetPropA(static_cast<HWND>(window), kDialogProperty, reinterpret_cast<HANDLE>(1)); }

}  // namespace cv3::gui
