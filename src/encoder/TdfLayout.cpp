#include "encoder/TdfLayout.h"

#include <algorithm>
#include <numeric>

namespace cv3::tdf {

std::optional<std::pair<std::size_t, std::size_t>> FindOverlap(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) {
    std::vector<std::size_t> order(ranges.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return ranges[a].first < ranges[b].first; });
    for (std::size_t k = 1; k < order.size(); ++k) {
        const auto& [address, size] = ranges[order[k - 1]];
        // An empty section still claims its address, so that no two sections start at the same one.
        if (std::uint64_t{address} + std::max<std::uint32_t>(size, 1) > ranges[order[k]].first)
            return std::pair{std::min(order[k - 1], order[k]), std::max(order[k - 1], order[k])};
    }
    return std::nullopt;
}

}  // namespace cv3::tdf
