/*
 * Implements the event on a Win32 kernel object. The constructor hands a new event handle to the
 * base class, waiting, setting and resetting act on it, and the base destructor closes it.
 */
#include "serial/CommObjs.h"

#include <windows.h>

#include <system_error>

namespace cv3 {

namespace {

HANDLE AsHandle(THandle handle) { return reinterpret_cast<HANDLE>(handle); }

THandle CreateManualResetEvent() {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Creation reports failure as null, not as kInvalidHandle, so it is caught here before the
    // handle is stored.
    if (!event) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
    return reinterpret_cast<THandle>(event);
}

}  // namespace

THandleObject::~THandleObject() {
    if (FHandle != kInvalidHandle) CloseHandle(AsHandle(FHandle));
}

TEvent::TEvent() : THandleObject(CreateManualResetEvent()) {}

TEventWaitResult TEvent::WaitFor(std::chrono::milliseconds timeout) {
    // A longer finite wait is capped at INFINITE - 1, because INFINITE itself would never time
    // out.
    const DWORD limit = timeout.count() < 0 ? INFINITE : static_cast<DWORD>(std::min<long long>(timeout.count(), INFINITE - 1));
    switch (WaitForSingleObject(AsHandle(FHandle), limit)) {
        case WAIT_OBJECT_0: return wrSignaled;
        case WAIT_TIMEOUT: return wrTimeout;
        case WAIT_ABANDONED: return wrAbandoned;
        default: FError = static_cast<int>(GetLastError()); return wrError;
    }
}

void TEvent::SetEvent() { ::SetEvent(AsHandle(FHandle)); }

void TEvent::ResetEvent() { ::ResetEvent(AsHandle(FHandle)); }

}  // namespace cv3
