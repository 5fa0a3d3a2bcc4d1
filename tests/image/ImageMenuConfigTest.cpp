/*
 * Tests the 8192-byte menu image that MakeMenuConfigRawData builds from the menu settings and the
 * antenna table. Build makes an image and passes it to the shared validity check, so each test
 * gets a checked image and looks just at its own subject. The menu variant decides where fields
 * stand near the start of the image and how long an antenna entry is, while the flash variant
 * decides where the antenna table starts. Models come from test::MenuModel, with recognisable
 * values in the fields, or are empty.
 */
#include "image/MenuConfigImage.h"

#include "support/ImageTestModels.h"
#include "image/ImageLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace cv3 {
namespace {

using Image = std::vector<std::uint8_t>;

// The defaults, flash variant 0 and last antenna 31, put the antenna table at 2412 with 32
// entries. The offsets used with 2412 in the tests below rely on them.
Image Build(const ChannelModel& model, int menu, int flash = 0, int lastAntenna = 31) {
    Image image = MakeMenuConfigRawData(model.menu, model.antennas, static_cast<std::uint8_t>(menu),
                                        SetupDefineValue(static_cast<std::uint8_t>(flash)), lastAntenna);
    EXPECT_EQ(image.size(), 8192u);
    test::ExpectValidMenuImage(image, static_cast<std::uint8_t>(menu), static_cast<std::uint8_t>(flash),
                               lastAntenna);
    return image;
}

TEST(ImageMenuConfig, FieldsLandAtTheirOffsetsInMenuVariant3) {
    const auto model = test::MenuModel();
    const Image image = Build(*model, 3);
    struct Field {
        std::size_t offset, size;
        std::uint32_t value;
    };
    // Rows are offset, size and value. Some settings stand twice: the byte at 16 returns at 8146,
    // and those at 32, 33 and 35 return at 8155, 8154 and 8156, so the first two change places.
    // Offset 96 is the first byte behind the PIDs and must be zero.
    const Field fields[] = {
        {0, 2, 1},           {4, 1, 0x01},        {5, 1, 0x02},       {6, 1, 0x03},       {7, 1, 0x04},
        {8, 4, 530},         {12, 4, 0x0A0B0C0D}, {16, 1, 0x21},      {17, 1, 0},         {18, 1, 1},
        {19, 1, 0x30},       {20, 1, 5},          {21, 1, 0x41},      {22, 1, 0x42},      {31, 1, 0x4B},
        {32, 1, 0x33},       {33, 1, 0x34},       {34, 2, 0x1235},    {36, 1, 0x51},      {37, 1, 0x51},
        {38, 2, 0x1234},     {40, 4, 0x01020304}, {44, 4, 0x05060708}, {48, 4, 0x11223344},
        {52, 4, 0x21000001}, {64, 4, 0x21000004}, {68, 1, 0x61},      {73, 1, 0x66},      {74, 1, 0x77},
        {75, 1, 0},          {76, 4, 0x78797A7B}, {80, 4, 0x7C7D7E7F}, {84, 1, 0x71},     {86, 1, 0x73},
        {87, 1, 0},          {88, 2, 0x0ABC},     {90, 2, 0x0ABD},    {92, 2, 0x0ABE},    {94, 2, 0x0ABF},
        {96, 4, 0},          {1072, 4, 0},        {8146, 1, 0x21},    {8148, 1, 0x30},    {8149, 1, 0x11},
        {8154, 1, 0x34},     {8155, 1, 0x33},     {8156, 1, 0x35},    {8162, 2, 0x014A},  {8183, 1, 0x88},
    };
    for (const Field& f : fields) {
        // Sizes other than 1 and 2 are read as four bytes.
        const std::uint32_t got = f.size == 1 ? GetByte(image, f.offset)
                                  : f.size == 2 ? GetWordBE(image, f.offset)
                                                : GetDWordBE(image, f.offset);
        EXPECT_EQ(got, f.value) << "offset " << f.offset;
    }
    // The timer list is the receiver's; the builder leaves it zero.
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 1072, image.begin() + 2004), Image(932, 0));
}

TEST(ImageMenuConfig, EachMenuVariantPlacesItsMovingFields) {
    struct Case {
        int menu;
        std::uint8_t video, infobox;
        bool uhf, upgrade;
        std::size_t S, P, L, E;
    };
    // P follows from S: with the upgrade group S + 40, as 48 + 40 = 88, without it S + 26 = 74,
    // and in variant 6 another 12 bytes, giving 100. L is the length of the CRC range that starts
    // at 4, so it is a byte count and not an offset. The last row shows that code 9 gives the
    // layout of variant 3.
    const Case cases[] = {
        {0, 0xFF, 1, true, true, 48, 88, 92, 28},   {1, 0x21, 1, false, true, 48, 88, 92, 28},
        {2, 0x21, 5, true, false, 48, 74, 80, 28},  {3, 0x21, 5, true, true, 48, 88, 92, 28},
        {4, 0x21, 5, true, true, 50, 90, 104, 28},  {5, 0xFF, 1, true, false, 48, 74, 80, 28},
        {6, 0x21, 5, true, true, 48, 100, 108, 32}, {9, 0x21, 5, true, true, 48, 88, 92, 28},
    };
    const auto model = test::MenuModel();
    for (const Case& c : cases) {
        SCOPED_TRACE("menu variant " + std::to_string(c.menu));
        const Image image = Build(*model, c.menu);
        EXPECT_EQ(image[16], c.video);
        EXPECT_EQ(image[8146], c.video);
        EXPECT_EQ(image[20], c.infobox);
        // Both places of the UHF group together, first 32 to 35 and then 8154 to 8156, so a
        // variant without the group must leave both empty.
        const Image uhf = {image[32], image[33], image[34], image[35], image[8154], image[8155], image[8156]};
        const Image written = {0x33, 0x34, 0x12, 0x35, 0x34, 0x33, 0x35};
        EXPECT_EQ(uhf, c.uhf ? written : Image(7, 0));
        EXPECT_EQ(GetDWordBE(image, c.S), 0x11223344u);
        EXPECT_EQ(image[c.S + 25], 0x66);
        // Without the upgrade group the PIDs move up to S + 26 and nothing stands at S + 34 ... S + 39.
        EXPECT_EQ(GetDWordBE(image, c.S + 36), c.upgrade ? 0x71727300u : 0u);
        if (c.upgrade) {
            EXPECT_EQ(image[c.S + 26], 0x77);
            EXPECT_EQ(GetDWordBE(image, c.S + 28), 0x78797A7Bu);
        }
        EXPECT_EQ(GetWordBE(image, c.P), 0x0ABC);
        EXPECT_EQ(GetWordBE(image, c.P + 6), 0x0ABF);
        EXPECT_EQ(GetWordBE(image, 2), Crc16(image, 4, c.L));
        // Entry 1 of the antenna table lies E bytes behind entry 0.
        EXPECT_EQ(GetDWordBE(image, 2412 + 4 + c.E), 0xCA000001u);
        if (c.E == 32) {  // ucLNBVolt, then three zero bytes
            EXPECT_EQ(GetDWordBE(image, 2412 + 4 + 28), 0x90000000u);
        }
    }
}

TEST(ImageMenuConfig, TimeOffsetIsStoredAsGivenAndInMinutes) {
    struct Case {
        std::int32_t offset;
        std::uint32_t at8;
        std::uint16_t at8162;
    };
    // The offset is read as hours * 100 + minutes: 530 is 5 * 60 + 30 = 330 = 0x014A. The sign
    // applies to both parts: -130 is -(60 + 30) = -90 = 0xFFA6, whereas rounding the hours down to
    // -2 would give -50.
    const Case cases[] = {{530, 0x00000212, 0x014A}, {-130, 0xFFFFFF7E, 0xFFA6}, {0, 0, 0}, {-1200, 0xFFFFFB50, 0xFD30}};
    auto model = test::MenuModel();
    for (const Case& c : cases) {
        model->menu.nTimeOffset = c.offset;
        const Image image = Build(*model, 3);
        EXPECT_EQ(GetDWordBE(image, 8), c.at8) << c.offset;
        EXPECT_EQ(GetWordBE(image, 8162), c.at8162) << c.offset;
    }
}

TEST(ImageMenuConfig, PictureAndSoundCodes) {
    struct Case {
        std::uint8_t screen, format, audio;
        std::uint8_t at17, at8148, at8149;
    };
    // The output bytes do not each follow one setting. Rows two and three share screen mode 1 but
    // differ at 8148, and rows one and four share format 0x37 but differ at 8149. The last row
    // feeds values of all ones.
    const Case cases[] = {
        {0, 0x37, 0, 1, 0x00, 0x07}, {1, 0x30, 1, 0, 0x10, 0x11}, {1, 0x20, 0x13, 0, 0x30, 0x10},
        {2, 0x37, 2, 1, 0x20, 0x00}, {255, 0xFF, 0xFF, 0, 0xF0, 0x00},
    };
    auto model = test::MenuModel();
    for (const Case& c : cases) {
        model->menu.nScreenMode = c.screen;
        model->menu.nDisplayFormat = c.format;
        model->menu.nAudioOutput = c.audio;
        const Image image = Build(*model, 3);
        EXPECT_EQ(image[17], c.at17);
        EXPECT_EQ(image[8148], c.at8148);
        // The braces turn the bytes into int, which would otherwise be printed as characters.
        EXPECT_EQ(image[8149], c.at8149) << int{c.screen} << " " << int{c.format};
    }
}

TEST(ImageMenuConfig, MenuVariant1LeavesTheUHFGroupZeroWithAZeroCrc) {
    const auto model = test::MenuModel();
    const Image image = Build(*model, 1);
    // The CRC starts from 0, and a run of zeros keeps it there, so an empty group needs no special
    // case.
    EXPECT_EQ(GetWordBE(image, 8152), 0);
}

TEST(ImageMenuConfig, AntennaTableCoversNEntriesOfESize) {
    struct Case {
        int menu, lastAntenna;
        std::size_t covered;
    };
    // The covered length is entry count times entry size: 16 * 28 = 448 and 32 * 28 = 896, or 32 *
    // 32 = 1024 in menu variant 6 with its longer entries.
    const Case cases[] = {{3, 15, 448}, {3, 31, 896}, {6, 31, 1024}, {6, 15, 512}};
    const auto model = test::MenuModel();
    for (const Case& c : cases) {
        SCOPED_TRACE("menu " + std::to_string(c.menu) + ", last antenna " + std::to_string(c.lastAntenna));
        // Flash variant 1 puts the table at 2092: the mark at 2092, the CRC at 2094 and the
        // entries from 2096.
        const Image image = Build(*model, c.menu, 1, c.lastAntenna);
        EXPECT_EQ(GetWordBE(image, 2092), 0xABCD);
        EXPECT_EQ(GetWordBE(image, 2094), Crc16(image, 2096, c.covered));
        // The last covered byte is the last entry's; nothing follows it.
        EXPECT_EQ(GetDWordBE(image, 2096 + c.covered - c.covered / (c.lastAntenna >= 16 ? 32 : 16)),
                  0xCA000000u + (c.lastAntenna >= 16 ? 31u : 15u));
        // With 16 antennas the unused half of the table must stay zero, although the model has
        // more entries.
        EXPECT_EQ(Image(image.begin() + 2096 + c.covered, image.begin() + 2096 + c.covered + 64), Image(64, 0));
    }
}

TEST(ImageMenuConfig, StaleAntennaNameBytesReachTheImageAndItsCrc) {
    auto model = test::MenuModel();
    const Image clean = Build(*model, 3);
    // Fifteen characters and the terminating zero of the literal fill the 16-byte name. The bytes
    // behind the first zero are leftovers, and the builder copies the whole array instead of
    // stopping at that zero.
    std::memcpy(model->antennas[0].szLNBName.data(), "AB\0XYZWVUTSRQPO", 16);
    const Image stale = Build(*model, 3);
    std::memcpy(model->antennas[0].szLNBName.data(), "AB\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    const Image zeroed = Build(*model, 3);
    EXPECT_EQ(std::string(stale.begin() + 2412 + 4 + 12, stale.begin() + 2412 + 4 + 28),
              std::string("AB\0XYZWVUTSRQPO", 16));
    // The name reads as "AB" in both images, but the CRC covers the leftovers as well, so it must
    // differ.
    EXPECT_NE(GetWordBE(stale, 2414), GetWordBE(zeroed, 2414));
    EXPECT_NE(GetWordBE(clean, 2414), GetWordBE(zeroed, 2414));
}

TEST(ImageMenuConfig, FlashVariantMovesOnlyTheAntennaTable) {
    auto model = test::MenuModel();
    // Zero suits all three flash variants compared here: 0 and 2 have no background choice, 1 has
    // one.
    model->menu.nMenuBackground = 0;
    const Image at2412 = Build(*model, 3, 0);
    const Image at2092 = Build(*model, 3, 1);
    const Image at2832 = Build(*model, 3, 2);
    // Mark, CRC and 32 entries of 28 bytes, 900 bytes in all.
    const std::size_t table = 4 + 32 * 28;
    EXPECT_TRUE(std::equal(at2412.begin() + 2412, at2412.begin() + 2412 + table, at2092.begin() + 2092));
    EXPECT_TRUE(std::equal(at2412.begin() + 2412, at2412.begin() + 2412 + table, at2832.begin() + 2832));
    Image a = at2412, b = at2092;
    // The two tables overlap, 2412 to 3311 and 2092 to 2991. Each image is cleared at its own
    // table alone, so the comparison also proves that the part covered by just the other table is
    // zero.
    std::fill(a.begin() + 2412, a.begin() + 2412 + table, 0);
    std::fill(b.begin() + 2092, b.begin() + 2092 + table, 0);
    // The sealed checksum in the last two bytes takes in the antenna table, so it changes when the
    // table moves and has to be left out of the comparison.
    std::fill(a.begin() + 8190, a.end(), 0);
    std::fill(b.begin() + 8190, b.end(), 0);
    EXPECT_EQ(a, b);
    EXPECT_NE(GetWordBE(at2412, 8190), GetWordBE(at2092, 8190));
}

TEST(ImageMenuConfig, CodesAboveSixBuildAsMenuVariant3) {
    const auto model = test::MenuModel();
    EXPECT_EQ(Build(*model, 7), Build(*model, 3));
    EXPECT_EQ(Build(*model, 255), Build(*model, 3));
}

// Runs every menu variant with every flash variant. The last antenna alternates between 15 and 31,
// so both table lengths occur; the checks themselves are made in Build.
TEST(ImageMenuConfig, AnEmptyModelGivesAValidImageInEveryVariant) {
    const auto model = MakeChannelModel();
    for (int menu = 0; menu <= 6; ++menu)
        for (int flash = 0; flash <= 7; ++flash) Build(*model, menu, flash, flash % 2 ? 15 : 31);
}

}  // namespace
}  // namespace cv3
