/*
 * Holds fast compression on coder threads to the result of the calling thread working alone. A
 * local helper runs one compression with a chosen thread count and chosen faults and gathers
 * container, captions, number of OnProcessMessages calls and failure text into one comparable
 * value. Faults come from a stream that fails at a numbered read or write, or from an exception
 * thrown in OnProcessMessages. The tests then compare such values for 0 threads and for several
 * thread counts.
 */
#include "compress/Lzrw1.h"

#include "CompressTestData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv3 {
namespace {

using test::Bytes;
constexpr std::size_t kBlock = kLzrBlockSize;

// What a fast compression gives: the container, its captions, how often it let a GUI loop run, and
// how it failed.
struct Outcome {
    Bytes container;
    std::vector<std::string> captions;
    int yields = 0;
    // Empty on success. After a failure the container stays empty, while captions and yields keep
    // what had arrived by then.
    std::string failure;
    // Compares all four members, so one equality check also covers the order of the captions and
    // the number of yields.
    bool operator==(const Outcome&) const = default;
};

// A memory stream whose read or write number `failAt` (counted from 1) fails.
class FailingStream final : public TStream {
public:
    explicit FailingStream(Bytes bytes = {}) : memory(bytes) {}
    // Calls are counted from 1, so the default 0 matches none and the stream works normally.
    int failReadAt = 0;
    int failWriteAt = 0;
    TMemoryStream memory;

    std::int64_t Size() override { return memory.Size(); }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return memory.Seek(offset, origin); }
    std::int64_t Read(void* data, std::int64_t count) override {
        // The counter is raised before the comparison, so exactly one call fails and later ones
        // succeed again. The coder has to act on that one result; a retry or a further read would
        // hide the fault. A failed read returns -1, a failed write the short count 0.
        return ++reads_ == failReadAt ? -1 : memory.Read(data, count);
    }
    std::int64_t Write(const void* data, std::int64_t count) override {
        return ++writes_ == failWriteAt ? 0 : memory.Write(data, count);
    }

private:
    // Plain counters without locking: they suit a stream that is called from one thread at a time.
    int reads_ = 0;
    int writes_ = 0;
};

// A type of its own, to show that an exception from the callback reaches the caller of Compress()
// with its message unchanged, not turned into a Lzrw1 text.
struct Cancelled : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Faults {
    int readAt = 0;
    int writeAt = 0;
    int cancelAt = 0;  // the OnProcessMessages call that throws
};

// Threads 0: the calling thread alone; otherwise that many coder threads from the first byte on.
Outcome Compress(const Bytes& input, unsigned threads, Faults faults = {}) {
    FailingStream in(input);
    FailingStream out;
    in.failReadAt = faults.readAt;
    out.failWriteAt = faults.writeAt;
    Tlzrw1 lzrw1;
    lzrw1.CompressMode = TCompressMode::Fast;
    lzrw1.FastThreads = threads;
    // Lets threads start at any input size. With the default limit the small inputs would be coded
    // on the calling thread, and the comparison would prove nothing.
    lzrw1.FastThreadsFrom = 0;
    lzrw1.UseStreams(in, out);
    Outcome outcome;
    lzrw1.OnCaption = [&](const std::string& text) { outcome.captions.push_back(text); };
    lzrw1.OnProcessMessages = [&] {
        // The throwing call is counted as well, so yields equals cancelAt after a cancellation.
        // With cancelAt 0 the callback just counts.
        if (++outcome.yields == faults.cancelAt) throw Cancelled("cancelled");
    };
    try {
        const std::int64_t written = lzrw1.Compress();
        EXPECT_EQ(written, out.memory.Size());
    } catch (const std::runtime_error& e) {
        outcome.failure = e.what();
        // Leaves before the container is copied, so partial output takes no part in comparisons.
        return outcome;
    }
    outcome.container = out.memory.Bytes();
    return outcome;
}

Bytes Concat(std::initializer_list<Bytes> pieces) {
    Bytes bytes;
    for (const Bytes& piece : pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

std::vector<Bytes> Inputs() {
    const Bytes mixed = test::MixedBytes(12 * kBlock + 300);
    std::vector<Bytes> inputs;
    // Sizes on both sides of one and two blocks, including exact multiples, after which the
    // closing empty block must still come last. The longest has twelve full blocks and 300 bytes,
    // more blocks than the largest thread count used, while the shortest inputs leave threads
    // without work.
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock - 1,
                                2 * kBlock, 2 * kBlock + 1, 5 * kBlock, 5 * kBlock + 300, mixed.size()})
        inputs.emplace_back(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(n));
    // Stored blocks (random) between compressible ones, and a short stored block at the end.
    inputs.push_back(Concat({test::RandomBytes(kBlock, 3), Bytes(kBlock, 0), test::RandomBytes(kBlock + 7, 4),
                             test::Periodic(5, 2 * kBlock), test::RandomBytes(100, 5)}));
    return inputs;
}

TEST(Lzrw1Threads, CodeTheSameContainerWithTheSameCaptionsAsTheCallingThread) {
    for (const Bytes& input : Inputs()) {
        SCOPED_TRACE(input.size());
        const Outcome alone = Compress(input, 0);
        ASSERT_EQ(alone.failure, "");
        EXPECT_EQ(DecompressBuffer(alone.container), input);
        // One coder thread is not the same as 0: the block is then coded away from the calling
        // thread, which is the smallest case of handing work over.
        for (const unsigned threads : {1u, 2u, 4u, 7u}) {
            SCOPED_TRACE(threads);
            EXPECT_EQ(Compress(input, threads), alone);
        }
    }
}

TEST(Lzrw1Threads, TheDefaultsCodeLargeInputsOnThreadsWithTheSameResult) {
    const Tlzrw1 defaults;
    EXPECT_LE(defaults.FastThreads, 4u);
    EXPECT_EQ(defaults.FastThreads, DefaultFastThreads());
    const Bytes mixed = test::MixedBytes(static_cast<std::size_t>(defaults.FastThreadsFrom) + 1);
    // mixed is one byte longer than the limit, so these are limit - 1, limit and limit + 1. The
    // result must not show on which side of the limit an input falls.
    for (const std::size_t n : {mixed.size() - 2, mixed.size() - 1, mixed.size()}) {
        SCOPED_TRACE(n);
        const Bytes input(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(n));
        const Bytes container = CompressBuffer(input, TCompressMode::Fast);
        EXPECT_EQ(container, Compress(input, 0).container);
        EXPECT_EQ(DecompressBuffer(container), input);
    }
}

TEST(Lzrw1Threads, FilesCodeAlikeOnThreads) {
    const Bytes input = test::MixedBytes(9 * kBlock + 5);
    test::TempDir dir;
    test::WriteBytes(dir / "in", input);
    Tlzrw1 lzrw1;
    lzrw1.CompressMode = TCompressMode::Fast;
    lzrw1.FastThreads = 3;
    lzrw1.FastThreadsFrom = 0;
    lzrw1.InputFile = (dir / "in").string();
    lzrw1.OutputFile = (dir / "packed").string();
    lzrw1.Compress();
    // The expected bytes come from stream mode without threads, so this also shows that files and
    // streams give the same container.
    EXPECT_EQ(test::ReadBytes(dir / "packed"), Compress(input, 0).container);
}

// A failing read or write and a cancellation from OnProcessMessages, early, in the middle and at
// the end: the same failure with threads as without (whose reads run ahead of the writes).
TEST(Lzrw1Threads, FailuresEndTheThreadsAndReportAsOnTheCallingThread) {
    const Bytes input = test::MixedBytes(10 * kBlock + 300);
    // A run without faults supplies the number of OnProcessMessages calls, from which the middle
    // and last cancellation points are taken. They fit the threaded runs too, as yields must be
    // equal there.
    const Outcome whole = Compress(input, 0);
    const int reads = 11;  // every block is one read
    // Ten full blocks and 300 bytes make 11 blocks. Two writes go to the header and two to each
    // block, 24 in all. Write 3 is therefore the first one for a block, and write 12 is the second
    // one of block 5.
    const int writes = 2 + 2 * 11;
    const struct {
        const char* name;
        Faults faults;
        std::string failure;
    } cases[] = {
        {"first read", {.readAt = 1}, "Lzrw1 : Error reading from input stream ! (LZRW1/KH)"},
        {"a middle read", {.readAt = 6}, "Lzrw1 : Error reading from input stream ! (LZRW1/KH)"},
        {"last read", {.readAt = reads}, "Lzrw1 : Error reading from input stream ! (LZRW1/KH)"},
        {"first block's write", {.writeAt = 3}, "Lzrw1 : Error writing to output stream !"},
        {"a middle write", {.writeAt = 12}, "Lzrw1 : Error writing to output stream !"},
        {"last write", {.writeAt = writes}, "Lzrw1 : Error writing to output stream !"},
        {"cancelled at once", {.cancelAt = 1}, "cancelled"},
        {"cancelled in the middle", {.cancelAt = whole.yields / 2}, "cancelled"},
        {"cancelled at the end", {.cancelAt = whole.yields}, "cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome alone = Compress(input, 0, c.faults);
        EXPECT_EQ(alone.failure, c.failure);
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(threads);
            // Only the failure text is compared here, not the captions or yields that came before
            // it.
            EXPECT_EQ(Compress(input, threads, c.faults).failure, c.failure);
        }
    }
}

}  // namespace
}  // namespace cv3
