// The event thread's wait on a port under Wine, run by serial.sh on COM6, which it points at a
// terminal that echoes every byte (EchoTerminal.c).
#include "serial/CommEventThread.h"
#include "serial/CommEventWait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>

namespace cv3 {
namespace {

using namespace std::chrono_literals;

// Wine refuses a wait (ERROR_INVALID_PARAMETER) while the port still counts another one as pending,
// as it did on a loaded machine for a wait started just after the last one ended. That says nothing
// about the device: the waiter goes on, and reports the byte that comes next.
TEST(CommEventWait, AWaitRefusedWhileAnotherIsPendingIsNoDeviceGone) {
    const HANDLE port = CreateFileA("\\\\.\\COM6", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
    DCB line{};
    line.DCBlength = sizeof line;
    ASSERT_TRUE(GetCommState(port, &line));
    line.BaudRate = CBR_115200;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    ASSERT_TRUE(SetCommState(port, &line));
    const auto waiter = CreateCommEventWaiter(reinterpret_cast<THandle>(port), Event(evRxChar));

    // Another wait on the same port, pending until it is cancelled.
    OVERLAPPED other{};
    other.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD otherEvents = 0;
    ASSERT_FALSE(WaitCommEvent(port, &otherEvents, &other));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    for (int look = 0; look < 5; ++look) EXPECT_EQ(waiter->Wait(50ms), 0u) << "look " << look;

    CancelIoEx(port, &other);
    DWORD unused = 0;
    GetOverlappedResult(port, &other, &unused, TRUE);
    CloseHandle(other.hEvent);

    OVERLAPPED write{};
    write.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const char byte = 'x';
    if (!WriteFile(port, &byte, 1, nullptr, &write)) {
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    }
    ASSERT_TRUE(GetOverlappedResult(port, &write, &unused, TRUE));
    CloseHandle(write.hEvent);
    std::uint32_t events = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (events == 0 && std::chrono::steady_clock::now() < deadline) events = waiter->Wait(1s);
    EXPECT_EQ(events, kEvRxChar);
    CloseHandle(port);
}

}  // namespace
}  // namespace cv3
