/*
 * Packs text into a compressed container file and restores it, comparing the result with the
 * original byte for byte. One test packs through the converter, one packs in memory with the fast
 * coding, and both restore through V3ConvertCompatible. The last hands that method unpacked text
 * and expects a refusal.
 */
#include "convert/TfrmTnfToTdf.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

TEST(V3Compatible, PacksAndRestoresAFileByteForByte) {
    test::TempDir dir;
    std::string text = "[CALVORA V3 FILE]\r\n";
    for (int i = 0; i < 500; ++i) text += "S\t" + std::to_string(i) + "\tService " + std::to_string(i % 37) + "\r\n";
    // The empty text must still give a header of at least eight bytes, with a length of 0, and
    // restore to an empty file.
    for (const std::string& content : {text, std::string()}) {
        test::WriteText(dir / "in.tnf", content);
        std::vector<std::string> captions;
        TfrmTnfToTdf converter;
        converter.LZHCompress.OnCaption = [&](const std::string& caption) { captions.push_back(caption); };
        converter.ConvertCompatible((dir / "in.tnf").string(), (dir / "v3.tnf").string());
        const std::vector<std::uint8_t> packed = test::ReadBytes(dir / "v3.tnf");
        ASSERT_GE(packed.size(), 8u);
        EXPECT_EQ(std::vector<std::uint8_t>(packed.begin(), packed.begin() + 4),
                  (std::vector<std::uint8_t>{0x21, 0x48, 0x5A, 0x4C}));
        // Bytes 4 to 7 hold the unpacked length, low byte first: 300 would be stored as 44, 1, 0,
        // 0.
        EXPECT_EQ(packed[4] | packed[5] << 8 | packed[6] << 16 | packed[7] << 24, static_cast<int>(content.size()));
        EXPECT_NE(captions.back().find(" : Lzrw1 : successfully compressed at "), std::string::npos);
        // A fresh converter restores, so the file alone must carry what unpacking needs.
        TfrmTnfToTdf().V3ConvertCompatible((dir / "v3.tnf").string(), (dir / "out.tnf").string());
        EXPECT_EQ(test::ReadText(dir / "out.tnf"), content);
    }
}

TEST(V3Compatible, RestoresTheFastCodingToo) {
    test::TempDir dir;
    const std::string content = "[CALVORA V3 FILE]\r\nA\t0\tAstra\r\n";
    const std::vector<std::uint8_t> packed = CompressBuffer(
        std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()), TCompressMode::Fast);
    test::WriteBytes(dir / "v3.tnf", packed);
    TfrmTnfToTdf().V3ConvertCompatible((dir / "v3.tnf").string(), (dir / "out.tnf").string());
    EXPECT_EQ(test::ReadText(dir / "out.tnf"), content);
}

TEST(V3Compatible, APlainTnfFileIsNoContainer) {
    test::TempDir dir;
    test::WriteText(dir / "plain.tnf", "[CALVORA V3 FILE]\r\n");
    const std::string in = (dir / "plain.tnf").string();
    try {
        TfrmTnfToTdf().V3ConvertCompatible(in, (dir / "out.tnf").string());
        // FAIL returns from the test instead of throwing, so the handler below sees just the
        // converter's exception.
        FAIL() << "no failure";
    } catch (const ELzrw1Exception& e) {
        EXPECT_EQ(std::string(e.what()), in + " : Lzrw1 decompression : this file has no valid header !");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tnf"));
}

}  // namespace
}  // namespace cv3
