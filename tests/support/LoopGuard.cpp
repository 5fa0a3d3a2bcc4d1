/*
 * Waits on a condition that stays false, so only the limit or the destructor's stop request ends
 * it; late_ is set before Wake so the woken loop sees it.
 */
#include "support/LoopGuard.h"

#include <condition_variable>
#include <mutex>

namespace cv3::test {

LoopGuard::LoopGuard(GuiLoop& loop, std::chrono::milliseconds limit)
    : thread_([this, &loop, limit](std::stop_token stop) {
          std::mutex mutex;
          std::condition_variable_any never;
          std::unique_lock lock(mutex);
          never.wait_for(lock, stop, limit, [] { return false; });
          if (stop.stop_requested()) return;
          late_.store(true);
          loop.Wake();
      }) {}

}  // namespace cv3::test
