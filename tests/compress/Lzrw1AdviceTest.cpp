/*
 * Pins down what Advise() recommends for an input, where it samples the stream, and the caption or
 * exception text it leaves behind. A helper runs a fresh Tlzrw1 over a test::FaultyStream, which
 * records the seek targets, and hands back mode, caption and seeks together. The tests that need
 * the object's state afterwards, another starting position or an injected fault set up their own
 * Tlzrw1. The stream has to outlive the call, since Tlzrw1 is given its address.
 */
#include "compress/Lzrw1.h"

#include "CompressTestData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

using test::Bytes;

struct Advice {
    TCompressMode mode;
    std::string caption;
    // Seek targets in call order. The whole list is compared, so an additional or missing seek
    // fails the test as well as a wrong one.
    std::vector<std::int64_t> seeks;
};

Advice Advise(const Bytes& input, std::int32_t threshold = 40, TCompressMode mode = TCompressMode::Good) {
    test::FaultyStream in(input);
    Tlzrw1 lzrw1;
    lzrw1.UseStream = true;
    lzrw1.InputStream = &in;
    lzrw1.Threshold = threshold;
    lzrw1.CompressMode = mode;
    const TCompressMode advised = lzrw1.Advise();
    return {advised, lzrw1.Caption(), in.seeks};
}

TEST(Lzrw1Advice, SamplesAtOneAndTwoThirdsRoundedDownToBlocks) {
    struct Case {
        std::size_t size;
        std::vector<std::int64_t> samples;
    };
    // 98304 is exactly three blocks of 32768. With 100000 the thirds are about 33333 and 66666,
    // which must round down to 32768 and 65536; this is the case that shows the rounding.
    const Case cases[] = {{98304, {32768, 65536}}, {100000, {32768, 65536}}, {196608, {65536, 131072}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Advice advice = Advise(Bytes(c.size, 0));
        // The stream is rewound first and returned to its position at the end.
        std::vector<std::int64_t> expected = {0};
        expected.insert(expected.end(), c.samples.begin(), c.samples.end());
        expected.push_back(0);
        EXPECT_EQ(advice.seeks, expected);
    }
}

TEST(Lzrw1Advice, RecommendsByTheFastCodersRatio) {
    struct Case {
        const char* name;
        Bytes input;
        std::int32_t threshold;
        TCompressMode mode;
        const char* caption;
    };
    // Zeros, and `n` random bytes at the start of the second sample: the first sample codes to 38
    // bytes, so 29094 random bytes make the two code to exactly half of their 65536 bytes.
    const auto randomInSecondSample = [](std::size_t n) {
        // With 100000 bytes the second sample starts at 65536, so the random bytes leave the first
        // sample all zeros. Only 34464 bytes follow that position; a larger n would make the copy
        // run past the end.
        Bytes input(100000, 0);
        const Bytes random = test::RandomBytes(n);
        std::copy(random.begin(), random.end(), input.begin() + 65536);
        return input;
    };
    // FAST needs a ratio strictly below the threshold: 32768 of 65536 bytes is 50%, which is not
    // below 50, while one random byte fewer gives 49%. Hence threshold 0 yields GOOD even for
    // zeros, and 101 yields FAST even for random bytes. A threshold of 2000000000 multiplied by a
    // sample size does not fit 32 bits, so the comparison must not wrap there.
    const Case cases[] = {
        {"zeros", Bytes(100000, 0), 40, TCompressMode::Fast, "Lzrw1 recommends FAST compression : 0%."},
        {"exactly on the threshold", randomInSecondSample(29094), 50, TCompressMode::Good,
         "Lzrw1 recommends GOOD compression : 50%."},
        {"one byte below the threshold", randomInSecondSample(29093), 50, TCompressMode::Fast,
         "Lzrw1 recommends FAST compression : 49%."},
        {"random bytes", test::RandomBytes(100000), 40, TCompressMode::Good, "Lzrw1 recommends GOOD compression : 100%."},
        {"threshold 0", Bytes(100000, 0), 0, TCompressMode::Good, "Lzrw1 recommends GOOD compression : 0%."},
        {"threshold 101", test::RandomBytes(100000), 101, TCompressMode::Fast,
         "Lzrw1 recommends FAST compression : 100%."},
        {"a huge threshold", test::RandomBytes(100000), 2000000000, TCompressMode::Fast,
         "Lzrw1 recommends FAST compression : 100%."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Advice advice = Advise(c.input, c.threshold);
        EXPECT_EQ(advice.mode, c.mode);
        EXPECT_EQ(advice.caption, c.caption);
    }
}

TEST(Lzrw1Advice, SmallInputsAreGoodAndSwitchAutoToGood) {
    // One byte less than the three blocks of 98304, the smallest size sampled above. Here Advise()
    // also replaces Auto in CompressMode, whereas Compress() on a larger input leaves Auto in
    // place.
    test::FaultyStream in(Bytes(98303, 0));
    Tlzrw1 lzrw1;
    lzrw1.UseStream = true;
    lzrw1.InputStream = &in;
    lzrw1.CompressMode = TCompressMode::Auto;
    EXPECT_EQ(lzrw1.Advise(), TCompressMode::Good);
    EXPECT_EQ(lzrw1.Caption(), "Lzrw1 recommends GOOD compression :  small file !!");
    EXPECT_EQ(lzrw1.CompressMode, TCompressMode::Good);
}

TEST(Lzrw1Advice, TheStreamPositionIsRestored) {
    test::FaultyStream in(Bytes(200000, 0));
    // A position other than 0 is needed, because Advise() rewinds to 0 itself and a missing
    // restore would otherwise go unnoticed.
    in.memory.Seek(1234, TSeekOrigin::Beginning);
    Tlzrw1 lzrw1;
    lzrw1.UseStream = true;
    lzrw1.InputStream = &in;
    lzrw1.Advise();
    EXPECT_EQ(in.memory.Position(), 1234);
}

TEST(Lzrw1Advice, AutoCompressionTakesTheAdvice) {
    const Bytes zeros(100000, 0);
    TMemoryStream in(zeros);
    TMemoryStream out;
    Tlzrw1 lzrw1;
    lzrw1.CompressMode = TCompressMode::Auto;
    lzrw1.UseStreams(in, out);
    lzrw1.Compress();
    EXPECT_EQ(out.Bytes()[0], 0x57);  // the fast coding's identifier
    EXPECT_EQ(lzrw1.CompressMode, TCompressMode::Auto);
    EXPECT_EQ(DecompressBuffer(out.Bytes()), zeros);
}

TEST(Lzrw1Advice, FailuresHaveTheirTexts) {
    test::TempDir dir;
    Tlzrw1 lzrw1;
    lzrw1.InputFile = (dir / "missing").string();
    // Captures lzrw1 by reference, so each call sees the settings changed since the last one. A
    // missing exception turns into a text that matches no expected message.
    const auto failure = [&] {
        try {
            lzrw1.Advise();
        } catch (const ELzrw1Exception& e) {
            return std::string(e.what());
        }
        return std::string("(no failure)");
    };
    EXPECT_EQ(failure(), "Lzrw1 advise : can not get the size of : " + lzrw1.InputFile + " (No such file or directory)");

    test::FaultyStream in(Bytes(200000, 0));
    lzrw1.UseStream = true;
    lzrw1.InputStream = &in;
    in.failSize = true;
    EXPECT_EQ(failure(), "Lzrw1 advise : can not get size of inputstream !");
    // Each fault is cleared before the next is set: size is asked first, then the seek, then the
    // read, and an earlier fault left on would hide the later text.
    in.failSize = false;
    in.failSeek = true;
    EXPECT_EQ(failure(), "Lzrw1 edvise : can not initialize the input stream!");
    in.failSeek = false;
    in.failRead = true;
    EXPECT_EQ(failure(), "Lzrw1 advise : input stream read error !");
}

}  // namespace
}  // namespace cv3
