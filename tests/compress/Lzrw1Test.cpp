/*
 * Fixes the container format byte by byte and checks that decompression restores what compression
 * was given, for both codings, through files and through streams. Known containers cover the
 * header and the coded body, round trips cover sizes around the block limits, and further tests
 * cover stream positions and captions. Stream mode works from the current position, so a stream
 * just written has to be rewound before it is read back.
 */
#include "compress/Lzrw1.h"

#include "CompressTestData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Hex;

TEST(Lzrw1Container, WritesTheKnownContainers) {
    struct Case {
        const char* name;
        TCompressMode mode;
        Bytes input;
        Bytes container;
    };
    // The identifier, 57 or 21 first, is followed by the input size in four little-endian bytes:
    // 14 00 00 00 is 20. Fast blocks then carry a two-byte length. In the twenty-byte case 07 00
    // covers seven bytes: 40 for a coded block, the control word 80 00 whose top bit marks the
    // first item as coded, and the run 00 00 04 61, meaning 4 + 16 = 20 times 61. An empty input
    // still gets one block, the lone 80.
    const Case cases[] = {
        {"empty, fast", TCompressMode::Fast, {}, Hex("57 52 5A 4C 00 00 00 00 01 00 80")},
        {"one byte, fast", TCompressMode::Fast, Hex("61"), Hex("57 52 5A 4C 01 00 00 00 02 00 80 61")},
        {"twenty bytes, fast", TCompressMode::Fast, Bytes(20, 0x61),
         Hex("57 52 5A 4C 14 00 00 00 07 00 40 80 00 00 00 04 61")},
        {"empty, good", TCompressMode::Good, {}, Hex("21 48 5A 4C 00 00 00 00 C6 00")},
        {"one byte, good", TCompressMode::Good, Hex("61"), Hex("21 48 5A 4C 01 00 00 00 F6 80")},
        {"twenty bytes, good", TCompressMode::Good, Bytes(20, 0x61), Hex("21 48 5A 4C 14 00 00 00 F6 CE 00 00")},
        {"a repeated triple, good", TCompressMode::Good, test::Repeat("abc", 4),
         Hex("21 48 5A 4C 0C 00 00 00 F6 FB BD F2 40 20")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes container = CompressBuffer(c.input, c.mode);
        EXPECT_EQ(container, c.container);
        // No mode is passed: the identifier alone tells the decoder which coding to undo.
        EXPECT_EQ(DecompressBuffer(container), c.input);
    }
}

TEST(Lzrw1Container, FastBlocksEndWithOneShorterThanFull) {
    // A block shorter than 32768 bytes ends the body, so an input that fills its last block needs
    // an empty one after it.
    const Bytes full = CompressBuffer(Bytes(32768, 0), TCompressMode::Fast);
    // Header, the 38-byte block of 32768 zeros, then the empty block.
    ASSERT_EQ(full.size(), 8u + 2 + 38 + 3);
    EXPECT_EQ(Bytes(full.end() - 3, full.end()), Hex("01 00 80"));
    // The 32769th byte forms a short second block, stored as 80 00, which already marks the end;
    // no empty block follows.
    const Bytes longer = CompressBuffer(Bytes(32769, 0), TCompressMode::Fast);
    EXPECT_EQ(Bytes(longer.end() - 4, longer.end()), Hex("02 00 80 00"));
}

// Compress then Decompress through files or streams; returns the restored bytes.
Bytes RoundTrip(const Bytes& input, TCompressMode mode, bool useStream) {
    if (useStream) {
        TMemoryStream in(input);
        TMemoryStream packed;
        TMemoryStream out;
        Tlzrw1 lzrw1;
        lzrw1.CompressMode = mode;
        lzrw1.UseStreams(in, packed);
        const std::int64_t written = lzrw1.Compress();
        EXPECT_EQ(written, packed.Size());
        // Compress() leaves the position at the end of what it wrote. Without this rewind
        // Decompress() would find no header.
        packed.Seek(0, TSeekOrigin::Beginning);
        lzrw1.InputStream = &packed;
        lzrw1.OutputStream = &out;
        EXPECT_EQ(lzrw1.Decompress(), static_cast<std::int64_t>(input.size()));
        return out.Bytes();
    }
    test::TempDir dir;
    test::WriteBytes(dir / "in", input);
    Tlzrw1 lzrw1;
    lzrw1.CompressMode = mode;
    lzrw1.InputFile = (dir / "in").string();
    lzrw1.OutputFile = (dir / "packed").string();
    const std::int64_t written = lzrw1.Compress();
    // The returned count includes the header, so it must equal the size of the finished file.
    EXPECT_EQ(written, static_cast<std::int64_t>(fs::file_size(dir / "packed")));
    lzrw1.InputFile = (dir / "packed").string();
    lzrw1.OutputFile = (dir / "out").string();
    EXPECT_EQ(lzrw1.Decompress(), static_cast<std::int64_t>(input.size()));
    return test::ReadBytes(dir / "out");
}

TEST(Lzrw1Container, RoundTripsInBothCodingsAndBothModes) {
    const Bytes mixed = test::MixedBytes(300000);
    std::vector<Bytes> inputs;
    // 32767 to 32769 lie around one fast block, and 65536 fills two exactly, which calls for the
    // closing empty block. 4095 to 4097 lie around the farthest distance a fast copy can reach
    // back, 4095.
    for (const std::size_t n : {0, 1, 2, 3, 59, 60, 61, 4095, 4096, 4097, 32767, 32768, 32769, 65536, 300000})
        inputs.emplace_back(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(n));
    inputs.push_back(test::RandomBytes(40000));  // the first tree rebuild of the LZHUF coder
    // Copies overlapping at each offset from 1 to 9; the first block ends inside a copy.
    for (std::size_t period = 1; period <= 9; ++period) inputs.push_back(test::Periodic(period, 35000));
    for (const TCompressMode mode : {TCompressMode::Good, TCompressMode::Fast}) {
        for (const bool useStream : {false, true}) {
            for (const Bytes& input : inputs) {
                SCOPED_TRACE(std::to_string(input.size()) + (useStream ? " stream " : " file ") +
                             (mode == TCompressMode::Good ? "good" : "fast"));
                EXPECT_EQ(RoundTrip(input, mode, useStream), input);
            }
        }
    }
}

TEST(Lzrw1Container, StreamModeStartsAtTheStreamsPositions) {
    TMemoryStream in(Hex("FF FF 61"));
    // Starting at 2 leaves just the 61 to be coded. The output starts at 1, so the EE before it
    // must survive.
    in.Seek(2, TSeekOrigin::Beginning);
    TMemoryStream out(Hex("EE"));
    out.Seek(1, TSeekOrigin::Beginning);
    Tlzrw1 lzrw1;
    lzrw1.CompressMode = TCompressMode::Fast;
    lzrw1.UseStreams(in, out);
    lzrw1.Compress();
    // The header holds the stream's total size, the body what was read from its position.
    EXPECT_EQ(out.Bytes(), Hex("EE 57 52 5A 4C 03 00 00 00 02 00 80 61"));
}

TEST(Lzrw1Container, CaptionsShowProgressAndTheRatio) {
    test::TempDir dir;
    test::WriteBytes(dir / "in", Bytes(20, 0x61));
    Tlzrw1 lzrw1;
    std::vector<std::string> captions;
    int yields = 0;
    lzrw1.OnCaption = [&](const std::string& text) { captions.push_back(text); };
    lzrw1.OnProcessMessages = [&] { ++yields; };
    lzrw1.CompressMode = TCompressMode::Fast;
    lzrw1.InputFile = (dir / "in").string();
    lzrw1.OutputFile = (dir / "packed").string();
    // 8 header bytes, 2 for the block length and 7 for the block make 17, and 17 of 20 bytes is
    // the 85% in the caption.
    EXPECT_EQ(lzrw1.Compress(), 17);
    EXPECT_EQ(captions, (std::vector<std::string>{"(LZRW1/KH) Bytes in : 20 Bytes out : 17",
                                                  lzrw1.InputFile + " : Lzrw1 : successfully compressed at 85%"}));
    EXPECT_GT(yields, 0);

    captions.clear();
    lzrw1.InputFile = (dir / "packed").string();
    lzrw1.OutputFile = (dir / "out").string();
    lzrw1.Decompress();
    // The ratio is output over input in this direction too: 20 * 100 / 17 is 117.6, cut to 117.
    EXPECT_EQ(captions.back(), lzrw1.InputFile + " : Lzrw1 : successfully decompressed at 117%");

    captions.clear();
    // Turning Visible off must silence OnCaption. The list was emptied just before, so any entry
    // would come from this run.
    lzrw1.Visible = false;
    lzrw1.Decompress();
    EXPECT_TRUE(captions.empty());
}

TEST(Lzrw1Container, StreamCaptionsAndTheRatioOfAnEmptyInput) {
    TMemoryStream in;
    TMemoryStream out;
    Tlzrw1 lzrw1;
    lzrw1.UseStreams(in, out);
    lzrw1.Compress();
    // The output holds a header but the input size is 0, so the ratio cannot be computed by
    // division and has to read 0%.
    EXPECT_EQ(lzrw1.Caption(), "Lzrw1 : inputstream successfully compressed at 0%");
    out.Seek(0, TSeekOrigin::Beginning);
    TMemoryStream restored;
    lzrw1.InputStream = &out;
    lzrw1.OutputStream = &restored;
    lzrw1.Decompress();
    EXPECT_EQ(lzrw1.Caption(), "LZrw1 : inputstream successfully decompressed at 0%");
}

}  // namespace
}  // namespace cv3
