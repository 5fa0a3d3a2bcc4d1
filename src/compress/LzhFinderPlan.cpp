/*
 * Counts how often each byte value occurs in the ring and deals the 256 values out to threads so
 * that the counts come out about even. A thread count from the caller is used as given; otherwise
 * the largest count whose split pays wins, and 0 threads means none did.
 */
#include "compress/LzhFinderPlan.h"

#include <algorithm>
#include <numeric>

namespace cv3::compress_detail {

namespace {

using Weights = std::array<std::uint64_t, 256>;

// Heaviest first, each onto the least loaded thread; returns the heaviest load.
std::uint64_t Balance(const Weights& weight, int threads, std::array<std::uint8_t, 256>& owner) {
    std::array<std::uint8_t, 256> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return weight[a] > weight[b]; });
    std::array<std::uint64_t, 8> load{};
    for (const std::uint8_t c : order) {
        const auto least = std::min_element(load.begin(), load.begin() + threads);
        *least += weight[c];
        owner[c] = static_cast<std::uint8_t>(least - load.begin());
    }
    return *std::max_element(load.begin(), load.begin() + threads);
}

}  // namespace

LzhFinderPlan PlanFinders(const LzhSearchTree& tree, int threads, int maxThreads) {
    Weights weight{};
    for (int p = 0; p < kRing; ++p) ++weight[tree.text_buf[p]];
    LzhFinderPlan plan;
    if (threads > 0) {
        plan.threads = threads;
        Balance(weight, threads, plan.owner);
        return plan;
    }
    const std::uint64_t total = std::accumulate(weight.begin(), weight.end(), std::uint64_t{0});
    for (int k = 2; k <= maxThreads; ++k) {
        LzhFinderPlan candidate;
        candidate.threads = k;
        const std::uint64_t heaviest = Balance(weight, k, candidate.owner);
        // The busiest thread may hold at most two thirds of the ring: of 4096 positions 2730 pass
        // (8190 <= 8192), 2731 do not.
        if (heaviest * 3 <= total * 2) plan = candidate;
    }
    return plan;
}

}  // namespace cv3::compress_detail
