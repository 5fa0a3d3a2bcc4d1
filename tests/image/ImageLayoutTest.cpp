/*
 * Tests the byte-level helpers under the image builders: the two checksums, big-endian reads and
 * writes, and fixed-width name fields. They work on a caller's byte vector at a given offset, and
 * a range that does not fit ends in std::out_of_range.
 */
#include "image/ImageLayout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace cv3 {
namespace {

// The vector holds just the characters, with no terminating zero, which would change the
// checksums.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ImageLayout, Crc16MatchesPublishedCheckValues) {
    EXPECT_EQ(Crc16(Bytes("123456789")), 0xBB3D);
    EXPECT_EQ(Crc16(Bytes("")), 0x0000);
    EXPECT_EQ(Crc16(std::vector<std::uint8_t>(6, 0)), 0x0000);  // a run of zeros keeps the start value
    EXPECT_EQ(Crc16(Bytes("A")), 0x30C0);
}

// The sealed checksum is the CRC plus 0x5A5A, cut to 16 bits: 0xBB3D + 0x5A5A = 0x11597 becomes
// 0x1597. An empty range has CRC 0 and leaves 0x5A5A. Offset 3 with length 9 ends at 12, one past
// the 11 bytes.
TEST(ImageLayout, SealedChecksumAddsAndWraps) {
    const auto text = Bytes("xx123456789");
    EXPECT_EQ(SealedCrc16(text, 2, 9), static_cast<std::uint16_t>(0xBB3D + 0x5A5A));
    EXPECT_EQ(SealedCrc16(text, 0, 0), 0x5A5A);
    EXPECT_THROW(SealedCrc16(text, 3, 9), std::out_of_range);
}

TEST(ImageLayout, NumbersAreBigEndianWhateverTheirSign) {
    std::vector<std::uint8_t> image(8, 0);
    PutDWordBE(image, 0, static_cast<std::uint32_t>(-130));
    PutWordBE(image, 4, static_cast<std::uint16_t>(-90));
    PutByte(image, 6, 0x7F);
    EXPECT_EQ(image, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7E, 0xFF, 0xA6, 0x7F, 0x00}));
    EXPECT_EQ(GetDWordBE(image, 0), 0xFFFFFF7Eu);
    EXPECT_EQ(GetWordBE(image, 4), 0xFFA6);
    EXPECT_EQ(GetByte(image, 6), 0x7F);
}

TEST(ImageLayout, WritesThatDoNotFitThrowAndLeaveTheImageAlone) {
    std::vector<std::uint8_t> image(4, 0xEE);
    EXPECT_THROW(PutDWordBE(image, 1, 0), std::out_of_range);
    EXPECT_THROW(PutWordBE(image, 3, 0), std::out_of_range);
    EXPECT_THROW(PutByte(image, 4, 0), std::out_of_range);
    // The field width counts, not the text: the two characters would fit at offset 2, but three
    // bytes end at 5.
    EXPECT_THROW(PutName(image, 2, 3, "ab"), std::out_of_range);
    // For the largest offset, offset + 2 wraps around to 1, so a bounds check written as that sum
    // would let the read through.
    EXPECT_THROW(GetWordBE(image, static_cast<std::size_t>(-1)), std::out_of_range);
    EXPECT_EQ(image, std::vector<std::uint8_t>(4, 0xEE));
}

TEST(ImageLayout, NameFieldKeepsWidthMinusOneCharactersThenZeros) {
    struct Case {
        std::string name;
        std::size_t width;
        std::string expected;  // the field, then the guard byte behind it
    };
    // Expected strings are built with an explicit length, as a plain literal would end at its
    // first zero.
    const Case cases[] = {
        {"", 4, std::string(4, '\0') + "\xEE"},
        {"ab", 4, std::string("ab\0\0", 4) + "\xEE"},
        {"abc", 4, std::string("abc\0", 4) + "\xEE"},
        {"abcdefgh", 4, std::string("abc\0", 4) + "\xEE"},
        {std::string(40, 'n'), 20, std::string(19, 'n') + std::string(1, '\0') + "\xEE"},
        {std::string(30, 'w'), 30, std::string(29, 'w') + std::string(1, '\0') + "\xEE"},
    };
    for (const auto& c : cases) {
        // Filled with 0xEE so that the zeros behind a short name must really have been written,
        // and one byte longer to catch a write past the field.
        std::vector<std::uint8_t> image(c.width + 1, 0xEE);
        PutName(image, 0, c.width, c.name);
        EXPECT_EQ(std::string(image.begin(), image.end()), c.expected) << c.name << " in " << c.width;
    }
}

}  // namespace
}  // namespace cv3
