// Which LZHUF finder thread owns the search trees of which first bytes.
//
// Thread-safety: pure functions.
#pragma once

#include "compress/LzhSearchTree.h"

#include <array>
#include <cstdint>

namespace cv3::compress_detail {

struct LzhFinderPlan {
    int threads = 0;                       // 0: finding on one thread is as fast
    std::array<std::uint8_t, 256> owner{};  // the thread of each first byte
};

// Balances the first bytes over `threads` threads, or with threads == 0 over as many as pay, by the
// work their trees took for the strings now in the ring. The work is the tree's share of the
// ring's positions weighted by its depth.
LzhFinderPlan PlanFinders(const LzhSearchTree& tree, int threads, int maxThreads);

}  // namespace cv3::compress_detail
