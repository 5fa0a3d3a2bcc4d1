// The LZHUF match finder's ring and ordered search trees.
//
// Every ring position is a string of up to kLookAhead bytes; the strings that start with byte c
// form the binary search tree rooted at kRing + 1 + c. Inserting a position walks only its own tree,
// and a position leaves only its own tree, so trees of different first bytes never touch each
// other's nodes: a copy of the whole structure that inserts and deletes only the positions of some
// first bytes finds, for those positions, exactly the matches the whole one finds.
//
// Thread-safety: plain data; one thread at a time per object.
#pragma once

#include <cstdint>

namespace cv3::compress_detail {

inline constexpr int kRing = 4096;     // the ring's size; match positions are distances below it
inline constexpr int kLookAhead = 60;  // the longest match
inline constexpr int kThreshold = 2;   // the longest match still sent as literals

// A position's longest match in the ring: its length (0 when none is longer than kThreshold) and
// distance - 1 (of equally long matches the nearest); and the position's first byte, which a
// literal codes.
struct LzhMatch {
    int length = 0;
    int position = 0;
    std::uint8_t first = 0;
};

// Every entry starts at 0 (value-initialised): ring and mirror bytes that no input reached can
// decide between equally long matches, and the coded stream depends on them being zero.
struct LzhSearchTree {
    std::uint8_t text_buf[kRing + kLookAhead - 1];  // the ring, then 59 mirror bytes repeating 0..58
    std::int16_t lson[kRing + 1];
    std::int16_t dad[kRing + 1];
    std::int16_t rson[kRing + 257];  // kRing + 1 + c roots the tree of strings starting with byte c
    // 1 + the position last inserted when its string equalled the one 1 byte before it, else 0.
    std::int16_t repeated;

    // Empties every tree.
    void Init();
    // Puts position r into its first byte's tree and returns its longest match; a position whose
    // string equals a full-length match takes that one's place.
    LzhMatch Insert(int r);
    // Takes position p out of its tree; nothing when it is in none.
    void Delete(int p);
    // Puts r in p's place, which p leaves.
    void Replace(int p, int r);
    // Writes the ring byte at s and its mirror.
    void Put(int s, std::uint8_t c) {
        text_buf[s] = c;
        if (s < kLookAhead - 1) text_buf[s + kRing] = c;
    }
};

}  // namespace cv3::compress_detail
