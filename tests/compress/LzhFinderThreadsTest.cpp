// The LZHUF match finder on threads of its own codes the stream that one finder codes.
#include "compress/Lzh.h"
#include "compress/LzhFinderPlan.h"
#include "compress/LzhFinderThreads.h"

#include "CompressTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace cv3 {
namespace {

using compress_detail::LzhFinderThreads;
using test::Bytes;

constexpr std::size_t kRingSize = compress_detail::kRing;
constexpr std::size_t kAheadSize = compress_detail::kLookAhead;
constexpr std::size_t C = LzhFinderThreads::kChunk;

struct Packed {
    Bytes coded;
    std::int64_t count = -1;
    int threadsUsed = -1;
    bool otherThread = false;  // a callback ran on another thread
};

// threads < 0: one finder, on the calling thread.
Packed Pack(const Bytes& input, int threads, std::int64_t from = 0, std::size_t window = 7) {
    TLZH lzh;
    lzh.CoderThreadFrom = 0;
    lzh.FinderThreads = threads < 0 ? 0 : threads;
    lzh.FinderThreadsFrom = threads < 0 ? INT64_MAX : from;
    test::VectorReadProc in(input, window);
    test::VectorWriteProc out;
    Packed packed;
    packed.count = lzh.LZHPack(in, out);
    packed.coded = out.bytes;
    packed.threadsUsed = lzh.FinderThreadsUsed;
    packed.otherThread = in.otherThread || out.otherThread;
    return packed;
}

// `size` bytes of pieces that `piece` appends for successive pseudo-random numbers.
template <class Piece>
Bytes Pieces(std::size_t size, const Piece& piece) {
    Bytes bytes;
    std::uint32_t seed = 11;
    while (bytes.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        piece(seed, bytes);
    }
    bytes.resize(size);
    return bytes;
}

Bytes ChannelLines(std::size_t size) {
    return Pieces(size, [](std::uint32_t seed, Bytes& bytes) {
        const std::string line = "S\t" + std::to_string(seed % 3000) + "\tSport " + std::to_string((seed >> 12) % 40) +
                                 "\t" + std::to_string(10700 + (seed >> 16) % 2000) + "\tV\t27500\t3\t0x" +
                                 std::to_string((seed >> 20) % 900) + "\r\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
    });
}

// Runs of 0xFF and of zeros between 48-byte records that differ in a few bytes, as in a flash image.
Bytes FlashLike(std::size_t size) {
    return Pieces(size, [](std::uint32_t seed, Bytes& bytes) {
        bytes.insert(bytes.end(), 100 + (seed >> 8) % 3000, (seed >> 4) & 1 ? 0xFF : 0x00);
        for (int record = 0; record < 20; ++record) {
            Bytes r(48, 0);
            r[0] = 0x01;
            r[1] = static_cast<std::uint8_t>(record);
            r[7] = static_cast<std::uint8_t>(seed >> (record % 24));
            r[20] = 0xFF;
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
    });
}

Bytes TwoLetters(std::size_t size) {
    Bytes bytes = test::RandomBytes(size, 9);
    for (auto& b : bytes) b = (b & 0x10) ? 'a' : 'b';
    return bytes;
}

// A first chunk unlike the rest: text, then random bytes, then runs.
Bytes Shifting(std::size_t size) {
    Bytes bytes = ChannelLines(C + kAheadSize);
    const Bytes noise = test::RandomBytes(3 * C, 4);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    const Bytes runs = FlashLike(size);
    bytes.insert(bytes.end(), runs.begin(), runs.end());
    bytes.resize(size);
    return bytes;
}

TEST(LzhFinderThreads, CodeTheStreamOneFinderCodes) {
    // With FinderThreadsFrom 0 the finders take over at the first token, after the look-ahead's
    // bytes: chunks start there. kChunks chunks fill every slot; more reuse them.
    constexpr std::size_t A = kAheadSize;
    constexpr std::size_t R = kRingSize;
    const std::size_t sizes[] = {0,     1,     2,         A - 1,     A,     A + 1,     R - A,
                                 R,     R + 1, A + C - 1, A + C,     A + C + 1,
                                 A + LzhFinderThreads::kChunks * C, A + 7 * C + 13};
    const std::size_t largest = A + 7 * C + 13;
    const struct {
        const char* name;
        Bytes bytes;
    } contents[] = {
        {"channel text", ChannelLines(largest)}, {"runs and records", FlashLike(largest)},
        {"random", test::RandomBytes(largest)},  {"one byte", Bytes(largest, 0xFF)},
        {"two letters", TwoLetters(largest)},    {"a first chunk unlike the rest", Shifting(largest)},
    };
    const struct {
        int threads;
        std::int64_t from;
    } modes[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {9, 0}, {2, 5000}, {3, std::int64_t{3 * C + 1}}};
    for (const auto& content : contents) {
        SCOPED_TRACE(content.name);
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(size);
            const Bytes input(content.bytes.begin(), content.bytes.begin() + static_cast<std::ptrdiff_t>(size));
            const Packed alone = Pack(input, -1);
            EXPECT_EQ(alone.threadsUsed, 0);
            for (const auto& mode : modes) {
                SCOPED_TRACE(testing::Message() << mode.threads << " threads from " << mode.from);
                const Packed split = Pack(input, mode.threads, mode.from);
                EXPECT_EQ(split.coded, alone.coded);
                EXPECT_EQ(split.count, static_cast<std::int64_t>(size));
                EXPECT_FALSE(split.otherThread);
                // They take over only where input is left after `from` bytes.
                const bool takeOver = size > std::max<std::size_t>(kAheadSize, static_cast<std::size_t>(mode.from));
                if (takeOver) {
                    EXPECT_EQ(split.threadsUsed, std::min(mode.threads, LzhFinderThreads::kMaxThreads));
                }
            }
        }
        const Packed split = Pack(content.bytes, 2);
        TLZH lzh;
        test::VectorReadProc in(split.coded);
        test::VectorWriteProc out;
        EXPECT_EQ(lzh.LZHUnpack(static_cast<std::int64_t>(largest), in, out), static_cast<std::int64_t>(largest));
        EXPECT_EQ(out.bytes, content.bytes);
    }
}

TEST(LzhFinderThreads, CodeTheSameStreamForEveryEndOfTheInput) {
    // The matches of the look-ahead's last positions count where a token ends among them: every
    // input length that ends in the first chunk's first bytes or around its end.
    std::vector<std::size_t> sizes;
    for (std::size_t size = 1; size <= 3 * kAheadSize; ++size) sizes.push_back(size);
    for (std::size_t size = C; size <= C + 2 * kAheadSize + 1; ++size) sizes.push_back(size);
    const Bytes contents[] = {ChannelLines(C + 2 * kAheadSize + 1), test::Periodic(3, C + 2 * kAheadSize + 1),
                              TwoLetters(C + 2 * kAheadSize + 1)};
    for (const Bytes& content : contents) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(size);
            const Bytes input(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_EQ(Pack(input, 2).coded, Pack(input, -1).coded);
        }
    }
}

TEST(LzhFinderThreads, ChosenByThemselvesCodeTheSameStream) {
    // As many threads as pay (perhaps none), taking over at the default point.
    const Bytes inputs[] = {ChannelLines(300000), FlashLike(300000), test::RandomBytes(300000)};
    for (const Bytes& input : inputs) {
        TLZH lzh;
        test::VectorReadProc in(input, 4096);
        test::VectorWriteProc out;
        lzh.LZHPack(in, out);
        EXPECT_EQ(out.bytes, Pack(input, -1, 0, 4096).coded);
    }
}

TEST(LzhFinderThreads, AFailingCallbackStopsThemAndPassesThrough) {
    // The read fails while chunks are in flight, the write while the finders run ahead.
    const Bytes input = ChannelLines(400000);
    for (const bool failRead : {true, false}) {
        SCOPED_TRACE(failRead);
        TLZH lzh;
        lzh.FinderThreads = 3;
        lzh.FinderThreadsFrom = 0;
        test::VectorReadProc in(input, 4096);
        test::VectorWriteProc out;
        (failRead ? in.failAfter : out.failAfter) = 20;
        try {
            lzh.LZHPack(in, out);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), failRead ? "read failed" : "write failed");
        }
        EXPECT_EQ(lzh.FinderThreadsUsed, 3);
        // The object codes again afterwards.
        test::VectorReadProc again(input, 4096);
        test::VectorWriteProc coded;
        lzh.LZHPack(again, coded);
        EXPECT_EQ(coded.bytes, Pack(input, -1, 0, 4096).coded);
    }
}

TEST(LzhFinderPlan, BalancesTheFirstBytesAndKnowsWhenOneThreadIsAsFast) {
    compress_detail::LzhSearchTree tree{};
    const auto fill = [&](const Bytes& bytes) { std::copy(bytes.begin(), bytes.begin() + kRingSize, tree.text_buf); };
    // A ring of random bytes splits evenly.
    fill(test::RandomBytes(kRingSize));
    compress_detail::LzhFinderPlan plan = compress_detail::PlanFinders(tree, 0, 4);
    EXPECT_GE(plan.threads, 2);
    int share[4] = {};
    for (const std::uint8_t owner : plan.owner) {
        ASSERT_LT(owner, plan.threads);
        ++share[owner];
    }
    for (int f = 0; f < plan.threads; ++f) EXPECT_GE(share[f], 256 / plan.threads - 8);
    // Asked for a number, it gives that many.
    EXPECT_EQ(compress_detail::PlanFinders(tree, 3, 4).threads, 3);
    // One byte value everywhere: one thread would do all the work.
    fill(Bytes(kRingSize, 0xFF));
    EXPECT_EQ(compress_detail::PlanFinders(tree, 0, 4).threads, 0);
    // No hardware to spare.
    fill(test::RandomBytes(kRingSize));
    EXPECT_EQ(compress_detail::PlanFinders(tree, 0, 1).threads, 0);
}

}  // namespace
}  // namespace cv3
