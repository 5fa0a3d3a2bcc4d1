#include "compress/Lzh.h"

#include "CompressTestData.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

using test::Bytes;
using test::Hex;

constexpr std::int64_t kOneThread = INT64_MAX;

Bytes Pack(const Bytes& input, std::int64_t* count = nullptr, std::int64_t coderThreadFrom = kOneThread) {
    TLZH lzh;
    lzh.CoderThreadFrom = coderThreadFrom;
    test::VectorReadProc in(input);
    test::VectorWriteProc out;
    const std::int64_t n = lzh.LZHPack(in, out);
    if (count) *count = n;
    return out.bytes;
}

Bytes Unpack(const Bytes& coded, std::int64_t size, std::int64_t* count = nullptr) {
    TLZH lzh;
    test::VectorReadProc in(coded);
    test::VectorWriteProc out;
    const std::int64_t n = lzh.LZHUnpack(size, in, out);
    if (count) *count = n;
    return out.bytes;
}

TEST(Lzh, CodesTheKnownStreams) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes coded;
    };
    const Case cases[] = {
        // An empty input still codes one literal, the never-written ring byte 0.
        {"empty", {}, Hex("C6 00")},
        {"one byte", Hex("61"), Hex("F6 80")},
        {"a run of twenty", Bytes(20, 0x61), Hex("F6 CE 00 00")},
        {"a repeated triple", test::Repeat("abc", 4), Hex("F6 FB BD F2 40 20")},
        // Equally long matches at different distances: the nearer one is coded.
        {"a triple at two distances", test::Repeat("abcXabcYabcZabcW", 1),
         Hex("F6 FB BD FE 48 C0 1F 97 04 07 E6 BE 0B F1 80")},
        {"a quadruple at four distances", test::Repeat("abcd1abcd2abcd3abcd4abcd5", 1),
         Hex("F6 FB BD FF 0D EC 68 13 7D 80 04 DF DE 02 70 2F 01 38 20")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t count = -1;
        EXPECT_EQ(Pack(c.input, &count), c.coded);
        EXPECT_EQ(count, static_cast<std::int64_t>(c.input.size()));
        EXPECT_EQ(Unpack(c.coded, static_cast<std::int64_t>(c.input.size())), c.input);
    }
}

TEST(Lzh, RoundTripsAroundEveryBoundary) {
    const Bytes mixed = test::MixedBytes(400000);
    std::vector<std::size_t> sizes = {0, 1, 2, 3, 59, 60, 61, 4095, 4096, 4097, 32767, 32768, 32769, 400000};
    for (const std::size_t n : sizes) {
        SCOPED_TRACE(n);
        const Bytes input(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(n));
        std::int64_t count = -1;
        EXPECT_EQ(Unpack(Pack(input), static_cast<std::int64_t>(n), &count), input);
        EXPECT_EQ(count, static_cast<std::int64_t>(n));
    }
}

TEST(Lzh, RoundTripsThroughTheFirstTreeRebuild) {
    // Random bytes give about one symbol per byte: the root reaches 0x8000 after 32455 symbols.
    const Bytes input = test::RandomBytes(40000);
    EXPECT_EQ(Unpack(Pack(input), 40000), input);
}

TEST(Lzh, RoundTripsStronglySkewedSymbols) {
    // Symbol counts growing like Fibonacci numbers make the code lengths very uneven (up to 13 bits
    // here) and the tree rebuild reorder a skewed tree.
    Bytes input;
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    std::uint32_t seed = 3;
    std::vector<std::uint8_t> pool;
    for (std::uint8_t symbol = 0; symbol < 22; ++symbol) {
        pool.insert(pool.end(), a, symbol);
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    // Shuffled, so that matches stay short and most symbols are literals.
    for (std::size_t i = pool.size(); i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(pool[i - 1], pool[seed % i]);
    }
    input.assign(pool.begin(), pool.end());
    EXPECT_EQ(Unpack(Pack(input), static_cast<std::int64_t>(input.size())), input);
}

TEST(Lzh, RoundTripsRepeatsOfEveryShortPeriod) {
    // Matches nearer than 8 bytes are written from a laid-out repeat of their period, those from 8
    // bytes on by moves from the output itself: periods on both sides, each repeated for matches of
    // every length up to 60 and then several in a row, between random bytes.
    const Bytes noise = test::RandomBytes(4000);
    for (std::size_t period = 1; period <= 9; ++period) {
        SCOPED_TRACE(period);
        Bytes input;
        std::size_t from = 0;
        for (std::size_t length = 3; length <= 200; length += length < 64 ? 1 : 61) {
            input.insert(input.end(), noise.begin() + static_cast<std::ptrdiff_t>(from),
                         noise.begin() + static_cast<std::ptrdiff_t>(from + period + 5));
            for (std::size_t k = 0; k < length; ++k) {
                const std::uint8_t repeated = input[input.size() - period];
                input.push_back(repeated);
            }
            from = (from + 13) % (noise.size() - 20);
        }
        EXPECT_EQ(Unpack(Pack(input), static_cast<std::int64_t>(input.size())), input);
    }
}

TEST(Lzh, RoundTripsSymbolsThatChangeFromPhaseToPhase) {
    // Each phase draws shuffled literals from 24 symbols of its own, the commonest about 1000 times
    // as often as the rarest: each change of alphabet reshapes the top of the code tree, and the tree
    // rebuilds (about every 32000 symbols) give it a shape that swaps alone would not.
    Bytes input;
    std::uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int phase = 0; phase < 12; ++phase) {
        std::vector<std::uint8_t> pool;
        const std::uint8_t base = static_cast<std::uint8_t>(next());
        for (int rank = 0; rank < 24; ++rank) {
            const auto symbol = static_cast<std::uint8_t>(base + rank * 7);
            pool.insert(pool.end(), static_cast<std::size_t>(4000 >> (rank * 10 / 24)), symbol);
        }
        for (std::size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[next() % i]);
        input.insert(input.end(), pool.begin(), pool.end());
    }
    EXPECT_EQ(Unpack(Pack(input), static_cast<std::int64_t>(input.size())), input);
}

TEST(Lzh, CodesTheSameStreamWithTheCoderOnItsOwnThread) {
    // The coder's thread starts at the first block of tokens, at a block in the middle, or never.
    const Bytes text = test::Repeat("S\t1201\tSport Plus 3\t11778\tH\t27500\t2\t0x1c4\r\n", 9000);
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {{"random", test::RandomBytes(300000)}, {"mixed", test::MixedBytes(400000)}, {"text", text}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes alone = Pack(c.input);
        for (const std::int64_t from : {std::int64_t{0}, std::int64_t{100000}}) {
            SCOPED_TRACE(from);
            std::int64_t count = -1;
            EXPECT_EQ(Pack(c.input, &count, from), alone);
            EXPECT_EQ(count, static_cast<std::int64_t>(c.input.size()));
        }
        EXPECT_EQ(Unpack(alone, static_cast<std::int64_t>(c.input.size())), c.input);
    }
}

TEST(Lzh, AFailingCallbackStopsTheCoderThread) {
    const Bytes input = test::RandomBytes(300000);
    for (const bool failRead : {true, false}) {
        SCOPED_TRACE(failRead);
        TLZH lzh;
        lzh.CoderThreadFrom = 0;
        test::VectorReadProc in(input, 4096);
        test::VectorWriteProc out;
        (failRead ? in.failAfter : out.failAfter) = 20;
        EXPECT_THROW(lzh.LZHPack(in, out), std::runtime_error);
        // The object codes again afterwards.
        EXPECT_EQ(Unpack(Pack(input), 300000), input);
    }
}

TEST(Lzh, SixtyEqualBytesAreALiteralAndOneMatch) {
    // A literal (9 bits in the initial tree), the match symbol 312 and position 0 (3 + 6 bits).
    const Bytes coded = Pack(Bytes(60, 0x61));
    EXPECT_LE(coded.size(), 5u);
    EXPECT_EQ(Unpack(coded, 60), Bytes(60, 0x61));
}

TEST(Lzh, DecodingNothingReadsNothing) {
    TLZH lzh;
    const Bytes coded = Hex("F6 80");
    test::VectorReadProc in(coded);
    test::VectorWriteProc out;
    EXPECT_EQ(lzh.LZHUnpack(0, in, out), 0);
    EXPECT_EQ(in.refills, 0u);
    EXPECT_TRUE(out.bytes.empty());
}

TEST(Lzh, ATruncatedStreamStopsShort) {
    const Bytes input = test::MixedBytes(20000);
    const Bytes coded = Pack(input);
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, coded.size() / 2, coded.size() - 3}) {
        SCOPED_TRACE(cut);
        std::int64_t count = -1;
        Unpack(Bytes(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(cut)), 20000, &count);
        EXPECT_LT(count, 20000);
    }
}

TEST(Lzh, AMatchRunningPastTheSizeIsWrittenWhole) {
    // Twenty equal bytes code as a literal and a match of 19: asked for 5 bytes, the decoder writes 20.
    std::int64_t count = -1;
    EXPECT_EQ(Unpack(Pack(Bytes(20, 0x61)), 5, &count).size(), 20u);
    EXPECT_EQ(count, 20);
}

}  // namespace
}  // namespace cv3
