/*
 * Holds the timing and byte intake that do not depend on the platform. With pacing on, bytes sent
 * and received move one common clock, lineClock_, on by a byte-time and wait for it, so both
 * directions queue on the same line. Receive hands out buffered bytes and, once the buffer is
 * empty, refills it through WaitReadable and FillBuffer.
 */
#include "emulator/EmulatorLine.h"

#include <algorithm>
#include <thread>

namespace cv3 {

namespace {

using namespace std::chrono_literals;

// Sleeping is coarse (tens of microseconds late); the last stretch before a byte-time ends is spun.
void WaitUntil(std::chrono::steady_clock::time_point deadline) {
    constexpr auto kSpin = 300us;
    if (deadline - std::chrono::steady_clock::now() > kSpin) std::this_thread::sleep_until(deadline - kSpin);
    while (std::chrono::steady_clock::now() < deadline) {
    }
}

}  // namespace

void EmulatorLine::Pace(Clock::time_point from) {
    if (byteTime_.count() == 0) return;
    // Starting from the later time queues bytes behind each other: on an idle line at 9600 baud,
    // three bytes read together at T are released about 1.04, 2.08 and 3.12 ms after T.
    lineClock_ = std::max(from, lineClock_) + byteTime_;
    WaitUntil(lineClock_);
}

void EmulatorLine::Lose() { Pace(lineClock_); }

bool EmulatorLine::Pending() {
    if (bufferStart_ < bufferEnd_) return true;
    try {
        return WaitReadable(0ms);
    } catch (const EmulatorLineClosed&) {
        // Being closed counts as nothing pending here; Receive is where the closing is reported.
        return false;
    }
}

std::uint8_t EmulatorLine::Receive() {
    const auto deadline = Clock::now() + receiveLimit_;
    while (bufferStart_ == bufferEnd_) {
        if (stopRequested_ && stopRequested_()) throw EmulatorStopped("stopped");
        if (receiveLimit_.count() > 0 && Clock::now() >= deadline)
            throw EmulatorPcSilent("the PC sent nothing for " + std::to_string(receiveLimit_.count()) + " ms");
        if (WaitReadable(kStopCheck)) FillBuffer();
    }
    Pace(bufferArrival_);
    return buffer_[bufferStart_++];
}

void EmulatorLine::Stall(std::chrono::milliseconds span) {
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
        if (stopRequested_ && stopRequested_()) throw EmulatorStopped("stopped");
        std::this_thread::sleep_for(std::min<Clock::duration>(kStopCheck, end - Clock::now()));
    }
    // Otherwise the stalled time would count as line time already used, and the next paced bytes
    // would leave in a burst.
    lineClock_ = std::max(lineClock_, Clock::now());
}

}  // namespace cv3
