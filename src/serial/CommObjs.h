// Synchronisation wrappers: an event that threads wait for, and a critical section.
//
// `TEvent` is a system object (an eventfd on POSIX, a manual-reset event on Windows), so the serial
// event thread can wait for it beside the device. `TCriticalSection` is a recursive mutex. All
// operations of both classes are thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace cv3 {

enum TEventWaitResult : std::uint8_t { wrSignaled, wrTimeout, wrAbandoned, wrError };

// A system handle: a file descriptor, or a Win32 HANDLE; -1 is the invalid one on both.
using THandle = std::intptr_t;
inline constexpr THandle kInvalidHandle = -1;

// Owns a system handle and closes it when destroyed. `Error` is the system error of the last failed
// wait.
class THandleObject {
public:
    virtual ~THandleObject();
    THandleObject(const THandleObject&) = delete;
    THandleObject& operator=(const THandleObject&) = delete;

    THandle Handle() const { return FHandle; }
    int Error() const { return FError; }

protected:
    explicit THandleObject(THandle handle) : FHandle(handle) {}
    THandle FHandle;
    int FError = 0;
};

// An event that is set or clear. `WaitFor` returns wrSignaled while it is set, wrTimeout when
// `timeout` passed first (a negative time-out waits without limit), wrError with `Error` set when
// the wait itself failed. wrAbandoned, the result for a wait object whose owner died, cannot happen
// here. Throws std::system_error when the event cannot be created.
class TEvent : public THandleObject {
public:
    TEvent();
    TEventWaitResult WaitFor(std::chrono::milliseconds timeout);
    void SetEvent();
    void ResetEvent();
};

// A TEvent that stays set until ResetEvent (manual reset) and starts cleared.
class TSimpleEvent : public TEvent {
public:
    TSimpleEvent() = default;
};

// A recursive mutex. `Acquire`/`Release` and `Enter`/`Leave` are the same pair.
class TCriticalSection {
public:
    TCriticalSection() = default;
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;

    void Acquire() { FSection.lock(); }
    void Release() { FSection.unlock(); }
    void Enter() { Acquire(); }
    void Leave() { Release(); }

private:
    std::recursive_mutex FSection;
};

}  // namespace cv3
