#include "compress/LzhSearchTree.h"

#include "compress/MatchLength.h"

#include <algorithm>
#include <iterator>

namespace cv3::compress_detail {

namespace {
constexpr int N = kRing;
constexpr int F = kLookAhead;
constexpr int NIL = N;  // empty tree link
}  // namespace

void LzhSearchTree::Init() {
    std::fill(std::begin(rson) + N + 1, std::end(rson), static_cast<std::int16_t>(NIL));
    std::fill(std::begin(dad), std::begin(dad) + N, static_cast<std::int16_t>(NIL));
    repeated = 0;
}

LzhMatch LzhSearchTree::Insert(int r) {
    const std::uint8_t* key = &text_buf[r];
    const int before = (r - 1) & (N - 1);
    // Inside a long run of one byte every string equals the one before it. Such a string has one
    // node (an equal string takes the other's place), which a walk from the root would reach
    // wherever its path led: r takes its place at once, with the full-length match 1 byte back.
    // The last insert found that before's string equals the one before it, so r's equals before's
    // when the byte that r's string adds is the run's. Between the two inserts only the position F
    // bytes ahead of r leaves the ring, never before; the test that before is still in a tree only
    // keeps a mistake there from corrupting the trees.
    if (repeated == before + 1 && key[F - 1] == key[F - 2] && dad[before] != NIL) {
        Replace(before, r);
        repeated = static_cast<std::int16_t>(r + 1);
        return {F, 0, key[0]};
    }
    int p = N + 1 + key[0];
    rson[r] = lson[r] = NIL;
    // The best match so far in locals, and the side to go down chosen without a branch: the walk
    // is the coder's hot loop, and which side it takes is not predictable.
    LzhMatch best;
    best.first = key[0];
    std::int16_t* link = &rson[p];
    for (;;) {
        const int next = *link;
        if (next == NIL) {
            *link = static_cast<std::int16_t>(r);
            dad[r] = static_cast<std::int16_t>(p);
            repeated = 0;
            return best;
        }
        p = next;
        // The first 8 bytes after the first nearly always differ: then their words give both the
        // match length and the side.
        const std::uint64_t x = BigEndianWord(key + 1);
        const std::uint64_t y = BigEndianWord(&text_buf[p + 1]);
        int i;
        bool right;
        if (x != y) {
            i = 1 + (__builtin_clzll(x ^ y) >> 3);
            right = x > y;
        } else {
            i = 9 + static_cast<int>(CommonLength(key + 9, &text_buf[p + 9], F - 9));
            right = i >= F || key[i] >= text_buf[p + i];
        }
        if (i > kThreshold) {
            const int c = ((r - p) & (N - 1)) - 1;
            if (i > best.length) {
                best.position = c;
                if ((best.length = i) >= F) {
                    Replace(p, r);
                    repeated = static_cast<std::int16_t>(c == 0 ? r + 1 : 0);
                    return best;
                }
            } else if (i == best.length && c < best.position) {
                best.position = c;  // of equally long matches the nearer one wins
            }
        }
        link = (right ? rson : lson) + p;
    }
}

void LzhSearchTree::Replace(int p, int r) {
    dad[r] = dad[p];
    lson[r] = lson[p];
    rson[r] = rson[p];
    dad[lson[p]] = static_cast<std::int16_t>(r);
    dad[rson[p]] = static_cast<std::int16_t>(r);
    if (rson[dad[p]] == p)
        rson[dad[p]] = static_cast<std::int16_t>(r);
    else
        lson[dad[p]] = static_cast<std::int16_t>(r);
    dad[p] = NIL;
}

void LzhSearchTree::Delete(int p) {
    if (dad[p] == NIL) return;
    int q;
    if (rson[p] == NIL) {
        q = lson[p];
    } else if (lson[p] == NIL) {
        q = rson[p];
    } else {
        q = lson[p];
        if (rson[q] != NIL) {
            do {
                q = rson[q];
            } while (rson[q] != NIL);
            rson[dad[q]] = lson[q];
            dad[lson[q]] = dad[q];
            lson[q] = lson[p];
            dad[lson[p]] = static_cast<std::int16_t>(q);
        }
        rson[q] = rson[p];
        dad[rson[p]] = static_cast<std::int16_t>(q);
    }
    dad[q] = dad[p];
    if (rson[dad[p]] == p)
        rson[dad[p]] = static_cast<std::int16_t>(q);
    else
        lson[dad[p]] = static_cast<std::int16_t>(q);
    dad[p] = NIL;
}

}  // namespace cv3::compress_detail
