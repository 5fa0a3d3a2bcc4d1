// Synchronisation wrappers on the system's primitives: an event that threads wait for, and a
// critical section.
//
// `TEvent` is an eventfd, so it can also be waited for with poll() beside other descriptors (the
// serial event thread does so). All operations of both classes are thread-safe.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace cv3 {

enum TEventWaitResult : std::uint8_t { wrSignaled, wrTimeout, wrAbandoned, wrError };

// Owns a system handle (a file descriptor) and closes it when destroyed. `Error` is the system error
// (errno) of the last failed wait.
class THandleObject {
public:
    virtual ~THandleObject();
    THandleObject(const THandleObject&) = delete;
    THandleObject& operator=(const THandleObject&) = delete;

    int Handle() const { return FHandle; }
    int Error() const { return FError; }

protected:
    explicit THandleObject(int handle) : FHandle(handle) {}
    int FHandle;
    int FError = 0;
};

// An event that is set or clear. `WaitFor` returns wrSignaled while it is set, wrTimeout when
// `timeoutMs` passed first (a negative time-out waits without limit), wrError with `Error` set when
// the wait itself failed. wrAbandoned, the result for a wait object whose owner died, cannot happen
// on Linux. Throws std::system_error when the event cannot be created.
class TEvent : public THandleObject {
public:
    TEvent();
    TEventWaitResult WaitFor(int timeoutMs);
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
    TCriticalSection();
    ~TCriticalSection();
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;

    void Acquire();
    void Release();
    void Enter() { Acquire(); }
    void Leave() { Release(); }

private:
    pthread_mutex_t FSection;
};

}  // namespace cv3
