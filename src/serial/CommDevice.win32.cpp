#include "serial/CommDevice.h"

#include "serial/CommEventThread.h"
#include "serial/LineSettings.h"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace cv3 {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kResultRecheck{10};

[[noreturn]] void RaiseLastError(const char* text) { RaiseCommError(text, static_cast<int>(GetLastError())); }

// A communications device opened for overlapped I/O. Reads and writes share one completion event;
// the port's lock keeps them apart.
class OverlappedDevice final : public TCommDevice {
public:
    OverlappedDevice(HANDLE handle, const DCB& original, const COMMTIMEOUTS& originalTimeouts)
        : FHandle(handle), FDCB(original), FOriginal(original), FOriginalTimeouts(originalTimeouts) {}
    ~OverlappedDevice() override {
        if (FHandle != INVALID_HANDLE_VALUE) Close(std::chrono::milliseconds(0));
    }
    OverlappedDevice(const OverlappedDevice&) = delete;
    OverlappedDevice& operator=(const OverlappedDevice&) = delete;

    THandle Handle() const override { return reinterpret_cast<THandle>(FHandle); }

    void SetTimeouts() override {
        // A read returns at once with what is queued; writes have no driver time-out.
        COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
        if (!SetCommTimeouts(FHandle, &timeouts)) RaiseLastError(kErrorUpdatingTimeouts);
    }

    void SetQueues(int readSize, int writeSize) override {
        if (!SetupComm(FHandle, static_cast<DWORD>(readSize), static_cast<DWORD>(writeSize)))
            RaiseLastError(kErrorInitializingBuffers);
    }

    void SetLine(const TLineSettings& settings) override {
        FDCB.DCBlength = sizeof FDCB;
        if (!GetCommState(FHandle, &FDCB)) RaiseLastError(kErrorUpdatingDcb);
        SetDeviceControlBlock(FDCB, settings);
        if (!SetCommState(FHandle, &FDCB)) RaiseLastError(kErrorUpdatingDcb);
    }

    int Write(const void* buffer, int count, std::chrono::milliseconds timeout) override {
        OVERLAPPED op = Started();
        const BOOL done = WriteFile(FHandle, buffer, static_cast<DWORD>(count), nullptr, &op);
        if (!done && GetLastError() != ERROR_IO_PENDING) RaiseLastError(kWriteError);
        return Finish(op, done, timeout, kWriteError);
    }

    int Read(void* buffer, int count, std::chrono::milliseconds timeout) override {
        OVERLAPPED op = Started();
        const BOOL done = ReadFile(FHandle, buffer, static_cast<DWORD>(count), nullptr, &op);
        if (!done && GetLastError() != ERROR_IO_PENDING) RaiseLastError(kReadError);
        return Finish(op, done, timeout, kReadError);
    }

    TCommStatus FetchStatus() override {
        COMSTAT status{};
        DWORD errors = 0;
        if (!ClearCommError(FHandle, &errors, &status)) return {};
        return {static_cast<int>(errors), static_cast<int>(status.cbInQue)};
    }

    void Close(std::chrono::milliseconds drainLimit) override {
        DrainOutput(drainLimit);
        // Only what came in is dropped: what went out is the completed exchange's last answer.
        PurgeComm(FHandle, PURGE_RXABORT | PURGE_RXCLEAR);
        SetCommState(FHandle, &FOriginal);
        SetCommTimeouts(FHandle, &FOriginalTimeouts);
        // Ends the event thread's pending wait on its duplicate at once.
        SetCommMask(FHandle, 0);
        CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
    }

private:
    // ReadFile and WriteFile clear the event when they start.
    OVERLAPPED Started() {
        OVERLAPPED op{};
        op.hEvent = reinterpret_cast<HANDLE>(FEvent.Handle());
        return op;
    }

    // The bytes transferred once the operation has completed (at once when `completed`, else within
    // `timeout`); -1 when it has not, after cancelling it (the operation owns `op` until it has
    // ended).
    int Finish(OVERLAPPED& op, BOOL completed, std::chrono::milliseconds timeout, const char* text) {
        const auto deadline = Clock::now() + timeout;
        DWORD done = 0;
        auto slice = timeout;
        while (!completed && !HasOverlappedIoCompleted(&op)) {
            const auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                                       std::chrono::milliseconds(0));
            const TEventWaitResult result = FEvent.WaitFor(std::min(left, slice));
            if (result == wrTimeout && left > slice) continue;
            if (result != wrSignaled) {
                CancelIoEx(FHandle, &op);
                GetOverlappedResult(FHandle, &op, &done, TRUE);
                return -1;
            }
            // Wine may set the event before it has written the result: the result is then looked
            // for every few milliseconds until it is there.
            if (!HasOverlappedIoCompleted(&op)) {
                FEvent.ResetEvent();
                slice = kResultRecheck;
            }
        }
        if (!GetOverlappedResult(FHandle, &op, &done, FALSE)) RaiseLastError(text);
        return static_cast<int>(done);
    }

    // The output queue is watched rather than flushed: FlushFileBuffers blocks for as long as a line
    // held by flow control keeps its bytes. A queue still holding bytes at the limit can never go
    // out and is dropped, so that closing cannot block either.
    void DrainOutput(std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + std::max(limit, std::chrono::milliseconds(0));
        const auto queued = [this] {
            COMSTAT status{};
            DWORD errors = 0;
            return ClearCommError(FHandle, &errors, &status) && status.cbOutQue > 0;
        };
        bool held = queued();
        for (; held && Clock::now() < deadline; held = queued()) Sleep(1);
        if (held) PurgeComm(FHandle, PURGE_TXABORT | PURGE_TXCLEAR);
    }

    HANDLE FHandle;
    DCB FDCB;       // as last read from and written to the device
    DCB FOriginal;  // as found at open, restored at close
    COMMTIMEOUTS FOriginalTimeouts;
    TSimpleEvent FEvent;  // completion of Read and Write
};

// A port this process closed a moment ago stays held by its event thread's copy of the handle until
// that thread has left, which takes no longer than the thread needs to wake.
constexpr std::chrono::seconds kLeavingThreadLimit{2};

HANDLE OpenExclusive(const std::string& path) {
    const auto deadline = Clock::now() + kLeavingThreadLimit;
    for (;;) {
        const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OVERLAPPED, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return handle;
        const DWORD error = GetLastError();
        const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!held || TCommEventThread::LiveCount() == 0 || Clock::now() >= deadline)
            RaiseCommError(kErrorAccessingPort, static_cast<int>(error));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

std::unique_ptr<TCommDevice> OpenCommDevice(const std::string& path) {
    const HANDLE handle = OpenExclusive(path);
    const auto fail = [handle](const char* text, int code) {
        CloseHandle(handle);
        RaiseCommError(text, code);
    };
    if (GetFileType(handle) != FILE_TYPE_CHAR) fail(kInvalidDeviceHandle, -1);
    DCB original{};
    original.DCBlength = sizeof original;
    COMMTIMEOUTS originalTimeouts{};
    // A character device without line settings (NUL, a console) is no serial port either.
    if (!GetCommState(handle, &original) || !GetCommTimeouts(handle, &originalTimeouts))
        fail(kInvalidDeviceHandle, -1);
    try {
        return std::make_unique<OverlappedDevice>(handle, original, originalTimeouts);
    } catch (...) {
        CloseHandle(handle);
        throw;
    }
}

}  // namespace cv3
