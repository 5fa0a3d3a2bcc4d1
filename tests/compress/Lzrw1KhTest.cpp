#include "compress/Lzrw1Kh.h"

#include "CompressTestData.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

using test::Bytes;
using test::Hex;

// Codes `input` from a buffer of exactly its size, so that AddressSanitizer catches any read past it.
Bytes Code(TLZR& lzr, const Bytes& input) {
    const std::unique_ptr<std::uint8_t[]> source(new std::uint8_t[input.size()]);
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
        {"a hash collision is no copy", collision, Hex("40 00 40 61 62 71 61 63 61 61 62 71 00 00 04 78")},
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

// The coder written plainly, one test at a time, as the format describes it: the oracle for the
// coded blocks, which must not change however the coder is tuned.
Bytes PlainCode(const Bytes& in) {
    const std::size_t n = in.size();
    std::vector<std::int32_t> slot(4096, -1);
    Bytes out{0x40, 0, 0};
    std::size_t control = 1;
    std::size_t x = 0;
    int items = 0;
    std::uint32_t flags = 0;
    const auto item = [&](bool coded) {
        if (items == 16) {
            out[control] = static_cast<std::uint8_t>(flags >> 8);
            out[control + 1] = static_cast<std::uint8_t>(flags);
            control = out.size();
            out.insert(out.end(), {0, 0});
            items = 0;
        }
        ++items;
        flags = (flags << 1) | (coded ? 1 : 0);
    };
    while (x < n && out.size() <= n) {
        std::size_t run = 0;
        while (x + run < n && run < 4095 && in[x + run] == in[x]) ++run;
        if (run >= 16) {
            item(true);
            out.insert(out.end(),
                       {0, static_cast<std::uint8_t>((run - 16) >> 8), static_cast<std::uint8_t>(run - 16), in[x]});
            x += run;
            continue;
        }
        std::size_t length = 0;
        std::size_t back = 0;
        if (n - x >= 3) {
            const std::uint32_t v = ((static_cast<std::uint32_t>(in[x]) << 4 ^ in[x + 1]) << 4) ^ in[x + 2];
            const std::uint32_t h = ((v * 40543u) >> 4) & 0xFFF;
            const std::int32_t p = slot[h];
            slot[h] = static_cast<std::int32_t>(x);
            if (p >= 0 && x - static_cast<std::size_t>(p) <= 4095) {
                back = x - static_cast<std::size_t>(p);
                while (length < 18 && x + length < n && in[x + length] == in[x - back + length]) ++length;
                if (length < 3) length = 0;
            }
        }
        item(length != 0);
        if (length != 0) {
            const std::size_t k = (back << 4) + length - 3;
            out.insert(out.end(), {static_cast<std::uint8_t>(k >> 8), static_cast<std::uint8_t>(k)});
            x += length;
        } else {
            out.push_back(in[x++]);
        }
    }
    flags <<= 16 - items;
    out[control] = static_cast<std::uint8_t>(flags >> 8);
    out[control + 1] = static_cast<std::uint8_t>(flags);
    if (out.size() > n) {
        out.assign(1, 0x80);
        out.insert(out.end(), in.begin(), in.end());
    }
    return out;
}

// Records of 48 bytes in which some fields repeat and others change, as in a flash image's channel
// table: copies and literals alternate and copies of every length occur.
Bytes ChannelRecords(std::size_t size) {
    Bytes bytes;
    std::uint32_t seed = 7;
    while (bytes.size() < size) {
        for (int i = 0; i < 48; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint8_t r = static_cast<std::uint8_t>(seed >> 24);
            bytes.push_back(i % 16 < 4     ? r
                            : i % 16 < 12  ? static_cast<std::uint8_t>(i + (r & 1))
                            : (r & 3) == 0 ? r
                                           : 0);
        }
    }
    bytes.resize(size);
    return bytes;
}

TEST(Lzrw1Kh, CodesEveryBlockAsThePlainCoder) {
    std::vector<Bytes> sources{test::MixedBytes(kLzrBlockSize), test::RandomBytes(kLzrBlockSize),
                               ChannelRecords(kLzrBlockSize)};
    // Runs around the lengths where the run test changes step, and beyond the longest run item.
    Bytes runs;
    for (const std::size_t length : {15, 16, 17, 47, 48, 49, 50, 79, 80, 81, 4094, 4095, 4096, 4111, 4112, 9000})
        runs.insert(runs.end(), length, static_cast<std::uint8_t>(runs.size() % 3 == 0 ? 0xFF : length));
    runs.resize(kLzrBlockSize, 0x20);
    sources.push_back(runs);
    // Repeats from just within and just beyond the farthest offset.
    for (const std::size_t period : {4094, 4095, 4096, 4097}) {
        Bytes repeated = test::RandomBytes(period, static_cast<std::uint32_t>(period));
        while (repeated.size() < kLzrBlockSize) repeated.push_back(repeated[repeated.size() - period]);
        sources.push_back(repeated);
    }
    TLZR lzr;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        // Every size from 0 to 300 ends a block inside a copy or a run with every length left.
        for (std::size_t n = 0; n <= kLzrBlockSize; n += n < 300 ? 1 : 4093) {
            SCOPED_TRACE("source " + std::to_string(s) + ", " + std::to_string(n) + " bytes");
            const Bytes input(sources[s].begin(), sources[s].begin() + static_cast<std::ptrdiff_t>(n));
            ASSERT_EQ(Code(lzr, input), PlainCode(input));
        }
        const Bytes whole = sources[s];
        ASSERT_EQ(Code(lzr, whole), PlainCode(whole));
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
