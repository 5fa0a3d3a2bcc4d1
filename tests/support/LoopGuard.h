// A deadline for a test of a GUI-thread loop, kept by a thread of its own.
#pragma once

#include "toolkit/GuiLoop.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace cv3::test {

// Unless destroyed within `limit`, marks itself late and wakes `loop`, so that a RunUntil that also
// watches Late() ends. A timer of the loop cannot serve as the deadline: a loop that does not look at
// its condition after a tick would not look after the deadline's tick either.
class LoopGuard {
public:
    LoopGuard(GuiLoop& loop, std::chrono::milliseconds limit);
    bool Late() const { return late_.load(); }

private:
    std::atomic<bool> late_{false};
    std::jthread thread_;  // last: it ends before the flag goes
};

}  // namespace cv3::test
