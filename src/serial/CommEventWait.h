// The event thread's platform side: waiting for the device's line events.
//
// The waiter watches its own copy of the port's handle (a duplicate descriptor on POSIX), so a
// handle reused after the port closed is never touched. `Wait` blocks until an event, `Wake` or its
// time-out; a device that goes away is reported once, after which `Wait` returns only for `Wake` or
// the time-out.
//
// Thread-safety: `Wait` runs on the event thread only; `Wake` may be called from any thread.
#pragma once

#include "serial/CommObjs.h"
#include "serial/CommTypes.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace cv3 {

class TCommEventWaiter {
public:
    virtual ~TCommEventWaiter() = default;
    // The events that ended the wait (the kEv* bits of CommEventThread.h); 0 when it was woken, when
    // `timeout` passed first (a negative one, such as kWaitForever, never passes), or when it failed
    // and is to be started again.
    virtual std::uint32_t Wait(std::chrono::milliseconds timeout) = 0;
    // Makes the wait in progress, or else the next one, return 0; once per call.
    virtual void Wake() = 0;
    // The system's error code for the failure `Wait` reported as kEvDeviceGone (EIO for a hang-up,
    // which has none of its own); read after that report, on the thread it was handed to.
    virtual int GoneError() const = 0;
};

// Waits for `events` on `commHandle`. Raises ECommError ("Error accessing Communication port..")
// when the handle cannot be copied.
std::unique_ptr<TCommEventWaiter> CreateCommEventWaiter(THandle commHandle, TCommEventTypes events);

// Lets the calling thread run one priority step above normal where the system allows it; a refusal
// only costs latency.
void RaiseThreadPriorityOneStep();

}  // namespace cv3
