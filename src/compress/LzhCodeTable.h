// The LZHUF decoder's shortcut through the top of its adaptive Huffman tree.
//
// The tree is kept in arrays (Lzh.cpp): son[p] is the first of position p's two children, or
// kNodes + symbol for a leaf, and the root is kRoot. For each value of the stream's next kBits bits
// the table holds the position those bits lead to from the root, or the leaf they reach first, and
// how many of them that takes; the decoder walks the rest of the code a bit at a time.
//
// A swap in the coder's update exchanges what hangs below two positions and leaves the positions
// themselves where they are, so only the entries below those two can change. The table mends just
// those, and only when it reads either position: swaps happen mostly near the leaves, below the
// table's depth. A tree rebuilt from scratch resets it.
#pragma once

#include "compress/LzhSearchTree.h"

#include <cstdint>

namespace cv3::compress_detail {

inline constexpr int kSymbols = 256 - kThreshold + kLookAhead;  // 256 byte values, 58 match lengths
inline constexpr int kNodes = 2 * kSymbols - 1;
inline constexpr int kRoot = kNodes - 1;

class LzhCodeTable {
public:
    static constexpr int kBits = 7;

    struct Step {
        int position;
        int bits;
    };

    // The tree was built anew: the table is built again at the next Lookup.
    void Reset() { built_ = false; }

    // Where the 64-bit buffer's leading kBits bits lead in the tree `son`.
    Step Lookup(const std::int16_t* son, std::uint64_t bits) {
        if (!built_) Build(son);
        const unsigned entry = entries_[bits >> (64 - kBits)];
        return {static_cast<int>(entry & kPositionMask), static_cast<int>(entry >> kPositionBits)};
    }

    // Positions c and l of `son` have just exchanged their subtrees.
    void Exchanged(const std::int16_t* son, int c, int l) {
        if (depth_[c] | depth_[l]) Mend(son, c, l);
    }

private:
    static constexpr int kPositionBits = 10;
    static constexpr unsigned kPositionMask = (1u << kPositionBits) - 1;
    static_assert(kNodes <= (1 << kPositionBits));

    void Build(const std::int16_t* son);
    void Mend(const std::int16_t* son, int c, int l);
    // Enters what lies below position p, reached by the `depth` bits of `prefix`.
    void Fill(const std::int16_t* son, int p, int depth, unsigned prefix);
    // Drops p and what lies below it from the positions the table reads.
    void Forget(const std::int16_t* son, int p);
    // The same for what lies below p, not p itself.
    void ForgetBelow(const std::int16_t* son, int p);

    std::uint16_t entries_[1 << kBits] = {};  // position | bits << kPositionBits
    // For every position whose son the table reads (those less than kBits deep): 1 + its depth, and
    // the bits that lead to it; 0 for every other position.
    std::uint8_t depth_[kNodes] = {};
    std::uint8_t prefix_[kNodes] = {};
    bool built_ = false;
};

}  // namespace cv3::compress_detail
