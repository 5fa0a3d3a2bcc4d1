#include "compress/LzhCodeTable.h"

#include <cstring>
#include <initializer_list>

namespace cv3::compress_detail {

void LzhCodeTable::Build(const std::int16_t* son) {
    std::memset(depth_, 0, sizeof depth_);
    Fill(son, kRoot, 0, 0);
    built_ = true;
}

void LzhCodeTable::Mend(const std::int16_t* son, int c, int l) {
    // Flags left over from before the last Reset mean nothing; the next Lookup builds anew.
    if (!built_) return;
    // What now hangs below c was below l and the reverse: it is forgotten as a whole, then entered
    // again below whichever of the two the table reads.
    for (const int p : {c, l}) ForgetBelow(son, p);
    for (const int p : {c, l})
        if (depth_[p]) Fill(son, p, depth_[p] - 1, prefix_[p]);
}

void LzhCodeTable::Fill(const std::int16_t* son, int p, int depth, unsigned prefix) {
    const auto entry = [p, depth] { return static_cast<std::uint16_t>(p | depth << kPositionBits); };
    if (depth == kBits) {
        entries_[prefix] = entry();
        return;
    }
    depth_[p] = static_cast<std::uint8_t>(depth + 1);
    prefix_[p] = static_cast<std::uint8_t>(prefix);
    const int first = son[p];
    if (first >= kNodes) {
        // A leaf: every value that starts with its code leads to it.
        const unsigned from = prefix << (kBits - depth);
        for (unsigned k = 0; k < 1u << (kBits - depth); ++k) entries_[from + k] = entry();
        return;
    }
    Fill(son, first, depth + 1, prefix << 1);
    Fill(son, first + 1, depth + 1, prefix << 1 | 1);
}

void LzhCodeTable::Forget(const std::int16_t* son, int p) {
    // The positions the table reads are closed upwards: below one it does not read, it reads none.
    if (!depth_[p]) return;
    depth_[p] = 0;
    ForgetBelow(son, p);
}

void LzhCodeTable::ForgetBelow(const std::int16_t* son, int p) {
    if (const int first = son[p]; first < kNodes) {
        Forget(son, first);
        Forget(son, first + 1);
    }
}

}  // namespace cv3::compress_detail
