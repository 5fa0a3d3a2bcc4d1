// The LZHUF search trees find the matches, and keep the trees, that the plain search trees of the
// format's coder find and keep, step for step.
#include "compress/LzhSearchTree.h"

#include "CompressTestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cv3 {
namespace {

using compress_detail::LzhMatch;
using compress_detail::LzhSearchTree;
using test::Bytes;

constexpr int N = compress_detail::kRing;
constexpr int F = compress_detail::kLookAhead;
constexpr int NIL = N;

// The insert written plainly, one byte compared at a time and no shortcut, on trees of its own
// (their deletes are the real ones, which the inserts leave unchanged).
struct PlainTrees {
    std::unique_ptr<LzhSearchTree> trees = std::make_unique<LzhSearchTree>();
    std::uint8_t* text = trees->text_buf;
    std::int16_t* lson = trees->lson;
    std::int16_t* rson = trees->rson;
    std::int16_t* dad = trees->dad;

    PlainTrees() { trees->Init(); }
    void Put(int s, std::uint8_t c) { trees->Put(s, c); }
    void Delete(int p) { trees->Delete(p); }

    LzhMatch Insert(int r) {
        const std::uint8_t* key = &text[r];
        int p = N + 1 + key[0];
        int cmp = 1;
        rson[r] = lson[r] = NIL;
        LzhMatch match;
        match.first = key[0];
        for (;;) {
            std::int16_t* side = cmp >= 0 ? rson : lson;
            if (side[p] == NIL) {
                side[p] = static_cast<std::int16_t>(r);
                dad[r] = static_cast<std::int16_t>(p);
                return match;
            }
            p = side[p];
            int i = 1;
            while (i < F && (cmp = key[i] - text[p + i]) == 0) ++i;
            if (i > compress_detail::kThreshold) {
                const int c = ((r - p) & (N - 1)) - 1;
                if (i > match.length) {
                    match.position = c;
                    if ((match.length = i) >= F) break;
                } else if (i == match.length && c < match.position) {
                    match.position = c;
                }
            }
        }
        const auto to = static_cast<std::int16_t>(r);
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = to;
        dad[rson[p]] = to;
        (rson[dad[p]] == p ? rson : lson)[dad[p]] = to;
        dad[p] = NIL;
        return match;
    }
};

// Whether the two hold the same trees: the same links for every position in a tree and every root.
::testing::AssertionResult SameTrees(const LzhSearchTree& tree, const PlainTrees& plain) {
    for (int p = 0; p < N; ++p) {
        if (tree.dad[p] != plain.dad[p]) return ::testing::AssertionFailure() << "dad of " << p;
        if (plain.dad[p] != NIL && (tree.lson[p] != plain.lson[p] || tree.rson[p] != plain.rson[p]))
            return ::testing::AssertionFailure() << "sons of " << p;
    }
    for (int root = N + 1; root < N + 257; ++root)
        if (tree.rson[root] != plain.rson[root]) return ::testing::AssertionFailure() << "root " << root;
    return ::testing::AssertionSuccess();
}

// Steps both through `input` as the coder does: the look-ahead filled, then for every further
// byte the oldest position leaves, the byte enters and the look-ahead's front is inserted, and at
// the end the look-ahead drains.
void ExpectSameSteps(const Bytes& input) {
    const auto tree = std::make_unique<LzhSearchTree>();
    tree->Init();
    PlainTrees plain;
    int s = 0;
    int r = N - F;
    for (int i = 0; i < r; ++i) {
        tree->Put(i, ' ');
        plain.Put(i, ' ');
    }
    std::size_t next = 0;
    int len = 0;
    for (; len < F && next < input.size(); ++len, ++next) {
        tree->Put(r + len, input[next]);
        plain.Put(r + len, input[next]);
    }
    const auto step = [&](int at, const char* what) {
        const LzhMatch ours = tree->Insert(at);
        const LzhMatch theirs = plain.Insert(at);
        ASSERT_EQ(ours.length, theirs.length) << what << " at byte " << next;
        ASSERT_EQ(ours.position, theirs.position) << what << " at byte " << next;
        ASSERT_EQ(ours.first, theirs.first) << what << " at byte " << next;
    };
    for (int i = 1; i <= F; ++i) ASSERT_NO_FATAL_FAILURE(step(r - i, "filling"));
    ASSERT_NO_FATAL_FAILURE(step(r, "filling"));
    const auto advance = [&] {
        tree->Delete(s);
        plain.Delete(s);
    };
    for (; next < input.size(); ++next) {
        advance();
        tree->Put(s, input[next]);
        plain.Put(s, input[next]);
        s = (s + 1) & (N - 1);
        r = (r + 1) & (N - 1);
        ASSERT_NO_FATAL_FAILURE(step(r, "reading"));
        if (next % 509 == 0) {
            ASSERT_TRUE(SameTrees(*tree, plain)) << "at byte " << next;
        }
    }
    while (--len > 0) {
        advance();
        s = (s + 1) & (N - 1);
        r = (r + 1) & (N - 1);
        ASSERT_NO_FATAL_FAILURE(step(r, "draining"));
    }
    EXPECT_TRUE(SameTrees(*tree, plain));
}

// Runs of every length around the look-ahead's and the ring's, of three bytes, between short text.
Bytes Runs() {
    Bytes bytes;
    int n = 0;
    for (const int length : {1, 2, 59, 60, 61, 62, 63, 119, 120, 121, 122, 200, 4095, 4096, 4097, 9000, 61, 3}) {
        const std::string text = "ch " + std::to_string(n++) + "\t";
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.insert(bytes.end(), static_cast<std::size_t>(length), n % 3 == 0 ? 0xFF : n % 3 == 1 ? 0x00 : 'a');
    }
    return bytes;
}

// A run, then random bytes until the ring has come round to the run's last positions once more,
// where two equal bytes end the look-ahead: a run that ended long ago must not count there.
Bytes RunLongGone() {
    Bytes bytes(100, 'x');
    const Bytes noise = test::RandomBytes(4200, 3);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    bytes[4196] = bytes[4195];
    return bytes;
}

TEST(LzhSearchTree, FindsAndKeepsWhatThePlainTreesDo) {
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"runs", Runs()},
        {"a run to the end", Bytes(5000, 0xFF)},
        {"a run shorter than the look-ahead", Bytes(30, 0)},
        {"a run long gone", RunLongGone()},
        {"mixed bytes", test::MixedBytes(60000)},
        {"two letters in turn", test::Periodic(2, 9000)},
        {"random bytes", test::RandomBytes(9000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameSteps(c.input);
    }
}

}  // namespace
}  // namespace cv3
