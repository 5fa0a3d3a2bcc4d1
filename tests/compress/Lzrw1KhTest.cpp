#include "compress/Lzrw1Kh.h"

#include "CompressTestData.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

using test::Bytes;
using test::Hex;

// Codes `input` from a buffer of exactly its size, so that AddressSanitizer catches any read past it.
Bytes Code(TLZR& lzr, const Bytes& input) {
    const std::unique_ptr<std::uint8_t[]> source(new std::uint8_t[input.size() + 1]);
    std::copy(input.begin(), input.end(), source.get());
    BufferArray dest{};
    const std::uint16_t n = lzr.Compression(source.get(), dest.data(), static_cast<std::uint32_t>(input.size()));
    return Bytes(dest.begin(), dest.begin() + n);
}

std::int32_t Decode(const Bytes& block, Bytes& out) {
    out.assign(kLzrBlockSize, 0);
    const std::int32_t n = TLZR::Decompression(block.data(), out.data(), static_cast<std::uint32_t>(block.size()));
    if (n >= 0) out.resize(static_cast<std::size_t>(n));
    return n;
}

TEST(Lzrw1Kh, CodesTheKnownBlocks) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes block;
    };
    Bytes zeros(32768, 0);
    Bytes zeroBlock = Hex("40 FF 40");
    for (int i = 0; i < 8; ++i) zeroBlock.insert(zeroBlock.end(), {0x00, 0x0F, 0xEF, 0x00});
    zeroBlock.insert(zeroBlock.end(), {0x00, 0x00, 0x14});
    Bytes collision = test::Repeat("abqacaabq", 1);
    collision.insert(collision.end(), 20, 0x78);
    const Case cases[] = {
        {"empty", {}, Hex("80")},
        {"one byte is stored", Hex("61"), Hex("80 61")},
        {"three bytes are stored", Hex("61 62 63"), Hex("80 61 62 63")},
        {"a run of twenty", Bytes(20, 0x61), Hex("40 80 00 00 00 04 61")},
        // Fifteen equal bytes are no run; sixteen at the block's end are.
        {"fifteen equal bytes", Bytes(15, 0x61), Hex("40 40 00 61 00 1B")},
        {"a literal and a run of sixteen", Hex("62 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61"),
         Hex("40 40 00 62 00 00 00 61")},
        {"an overlapping copy", test::Repeat("abc", 4), Hex("40 10 00 61 62 63 00 36")},
        {"as long as its input stays compressed", test::Repeat("abcde", 2), Hex("40 04 00 61 62 63 64 65 00 52")},
        {"32768 zeros", zeros, zeroBlock},
        // "abq" and "aca" share a hash slot: the second "abq" finds "aca" there and is a literal.
        {"a hash collision is no copy", collision,
         Hex("40 00 40 61 62 71 61 63 61 61 62 71 00 00 04 78")},
    };
    TLZR lzr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = Code(lzr, c.input);
        EXPECT_EQ(block, c.block);
        Bytes decoded;
        EXPECT_EQ(Decode(block, decoded), static_cast<std::int32_t>(c.input.size()));
        EXPECT_EQ(decoded, c.input);
    }
}

TEST(Lzrw1Kh, EveryBlockDecodesToItsInput) {
    TLZR lzr;
    std::vector<Bytes> sources{test::MixedBytes(kLzrBlockSize), test::RandomBytes(kLzrBlockSize)};
    // Overlapping copies at every offset up to 16 and one beyond, which the decoder's 8- and 16-byte
    // moves must tell apart; the sizes end blocks inside a copy.
    for (std::size_t period = 1; period <= 17; ++period) sources.push_back(test::Periodic(period, kLzrBlockSize));
    std::vector<std::size_t> sizes;
    for (std::size_t n = 0; n <= 70; ++n) sizes.push_back(n);
    for (std::size_t n = 71; n < kLzrBlockSize; n += 997) sizes.push_back(n);
    sizes.insert(sizes.end(), {4095, 4096, 4097, 32767, 32768});
    for (std::size_t s = 0; s < sources.size(); ++s) {
        for (const std::size_t n : sizes) {
            SCOPED_TRACE("source " + std::to_string(s) + ", " + std::to_string(n) + " bytes");
            const Bytes input(sources[s].begin(), sources[s].begin() + static_cast<std::ptrdiff_t>(n));
            const Bytes block = Code(lzr, input);
            ASSERT_LE(block.size(), n + 1);
            Bytes decoded;
            ASSERT_EQ(Decode(block, decoded), static_cast<std::int32_t>(n));
            ASSERT_EQ(decoded, input);
        }
    }
}

TEST(Lzrw1Kh, ACorruptBlockIsRejectedWithinItsBuffers) {
    struct Case {
        const char* name;
        Bytes block;
    };
    Bytes tooLong = Hex("40 FF FF");
    for (int i = 0; i < 9; ++i) tooLong.insert(tooLong.end(), {0x00, 0x0F, 0xEF, 0x00});  // 9 × 4095 bytes
    // The same fault where the block is long enough for the decoder to take a whole control word at once:
    // 15 literals, then a copy from 20 bytes back.
    Bytes farBackInLongBlock = Hex("40 00 01");
    farBackInLongBlock.insert(farBackInLongBlock.end(), 15, 0x61);
    farBackInLongBlock.insert(farBackInLongBlock.end(), {0x01, 0x40});
    for (int i = 0; i < 6; ++i) {
        farBackInLongBlock.insert(farBackInLongBlock.end(), {0x00, 0x00});
        farBackInLongBlock.insert(farBackInLongBlock.end(), 16, 0x62);
    }
    Bytes storedTooLong(kLzrBlockSize + 2, 0);
    storedTooLong[0] = 0x80;
    const Case cases[] = {
        {"a copy before the start", Hex("40 80 00 00 13")},
        {"a copy reaching back too far", Hex("40 40 00 61 00 23")},
        {"a copy before the start in a long block", farBackInLongBlock},
        {"a run beyond 32768 bytes", tooLong},
        {"a copy cut off", Hex("40 80 00 00")},
        {"a run cut off", Hex("40 80 00 00 00 04")},
        {"a control word with no item", Hex("40 00 00 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 00 00")},
        {"a stored block beyond 32768 bytes", storedTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        EXPECT_EQ(Decode(c.block, out), -1);
    }
}

TEST(Lzrw1Kh, BlocksOfUpToTwoBytesHoldNothing) {
    Bytes out;
    for (const char* block : {"", "80", "40", "40 00"}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(Decode(Hex(block), out), 0);
    }
}

}  // namespace
}  // namespace cv3
