/*
 * Tests the layout descriptions that the image builders and readers share. The flag record keeps a
 * two-bit code for each record slot, the descriptor record names the flash blocks, and MenuLayout
 * gives the positions that depend on the menu variant. Expected numbers are written out per
 * layout, and further checks tie them to one another so that a change to one offset shows in its
 * neighbours.
 */
#include "image/ImageRecords.h"
#include "image/MenuLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace cv3 {
namespace {

TEST(ImageRecords, FlagRecordPartsLieWhereTheReceiverExpectsThem) {
    struct Case {
        TFlagRecordLayout layout;
        std::size_t srvSize, etc, dummy;
    };
    // The record starts with one byte per block, followed by a row of codes per block: 2 + 2 * 342
    // = 686. The etc codes take 500 bytes, ending at 1186, and the dummy word starts at the next
    // multiple of four, 1188.
    const Case cases[] = {
        {TFLAG_TS_DEF, 686, 686, 1188},
        {TFLAG_TS_QEL, 550, 550, 1052},
        {TFLAG_TB_DEF, 1029, 1029, 1532},
        {TFLAG_TB_ZORM, 951, 951, 1452},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.name);
        EXPECT_EQ(c.layout.Row(c.layout.blocks), c.srvSize);
        EXPECT_EQ(c.layout.Etc(), c.etc);
        // Four codes fit in a byte: 1000 transport streams take 250 bytes and 500 providers take
        // 125, so the networks start at 375.
        EXPECT_EQ(c.layout.PRV(), c.etc + 250);
        EXPECT_EQ(c.layout.NET(), c.etc + 375);
        EXPECT_LE(c.layout.NET() + 125, c.layout.Dummy());
        EXPECT_EQ(c.layout.Dummy(), c.dummy);
        EXPECT_EQ(c.layout.Row(1), c.layout.blocks + c.layout.rowSize);
    }
}

TEST(ImageRecords, FlagCodesPutItemZeroInTheTopBits) {
    // The fill 0x55 is four codes of 01, meaning free. Item 0 set to 10 gives 10 01 01 01 = 0x95,
    // and item 3 then gives 10 01 01 10 = 0x96.
    std::vector<std::uint8_t> record(3, kFlagRecordFill);
    SetFlagCode(record, 1, 0, kFlagUsed);
    EXPECT_EQ(record[1], 0x95);
    SetFlagCode(record, 1, 3, kFlagUsed);
    EXPECT_EQ(record[1], 0x96);
    SetFlagCode(record, 1, 5, kFlagUsed);
    // Item 5 is the second code of the next byte: 01 10 01 01 = 0x65. Byte 0 lies before the row
    // and keeps its fill.
    EXPECT_EQ(record[2], 0x65);
    EXPECT_EQ(record[0], 0x55);
    EXPECT_EQ(GetFlagCode(record, 1, 0), kFlagUsed);
    EXPECT_EQ(GetFlagCode(record, 1, 1), kFlagFree);
    EXPECT_EQ(GetFlagCode(record, 1, 5), kFlagUsed);
    // Freeing an item must clear its old bits before setting new ones and leave item 3 alone: 01
    // 01 01 10 = 0x56.
    SetFlagCode(record, 1, 0, kFlagFree);
    EXPECT_EQ(record[1], 0x56);
}

TEST(ImageRecords, DescriptorRecordsNameEveryBlock) {
    struct Case {
        TDescriptorRecordLayout layout;
        std::vector<std::uint8_t> bytes;
    };
    // Two bytes per block: a code and a running number. Service blocks are 2 with 0, 1 and, in the
    // three-block layouts, 2; the first byte of the last pair is 0 in TFM_DES_TS_DEF and 4 in the
    // others.
    const Case cases[] = {
        {TFM_DES_TS_DEF, {2, 0, 2, 1, 3, 0, 0, 0}},
        {TFM_DES_TS_QEL, {2, 0, 2, 1, 3, 0, 4, 0}},
        {TFM_DES_TB_DEF, {2, 0, 2, 1, 2, 2, 3, 0, 4, 0}},
        {TFM_DES_TB_ZORM, {2, 0, 2, 1, 2, 2, 3, 0, 4, 0}},
    };
    for (const auto& c : cases) {
        // The extra byte must survive, which shows that the record does not run past its size.
        std::vector<std::uint8_t> out(c.layout.size() + 1, 0xEE);
        PutDescriptorRecord(out, c.layout);
        std::vector<std::uint8_t> expected = c.bytes;
        expected.push_back(0xEE);
        EXPECT_EQ(out, expected) << c.layout.name;
    }
}

TEST(MenuLayout, EachMenuVariantMovesTheSameFields) {
    struct Case {
        int menu;
        std::size_t S, P, L, E, readS, readP;
        bool fixedVideo, reducedInfobox, uhf, upgrade;
    };
    // readS and readP are the positions used for reading and can differ from S and P. Variant 4
    // has 60 and 100 against 50 and 90, and variant 6 has readP 88 against P 100.
    const Case cases[] = {
        {0, 48, 88, 92, 28, 48, 88, true, true, true, true},
        {1, 48, 88, 92, 28, 48, 88, false, true, false, true},
        {2, 48, 74, 80, 28, 48, 74, false, false, true, false},
        {3, 48, 88, 92, 28, 48, 88, false, false, true, true},
        {4, 50, 90, 104, 28, 60, 100, false, false, true, true},
        {5, 48, 74, 80, 28, 48, 74, true, true, true, false},
        {6, 48, 100, 108, 32, 48, 88, false, false, true, true},
        {7, 48, 88, 92, 28, 48, 88, false, false, true, true},
        {255, 48, 88, 92, 28, 48, 88, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("menu variant " + std::to_string(c.menu));
        const TMenuLayout m = MenuLayout(static_cast<std::uint8_t>(c.menu));
        EXPECT_EQ(m.variant, c.menu > 6 ? 3 : c.menu);
        EXPECT_EQ(m.S, c.S);
        EXPECT_EQ(m.P, c.P);
        EXPECT_EQ(m.L, c.L);
        EXPECT_EQ(m.E, c.E);
        EXPECT_EQ(m.readSymbolRateAt, c.readS);
        EXPECT_EQ(m.readPidAt, c.readP);
        // The builder's groups follow one another as the group views say.
        EXPECT_EQ(m.P, c.upgrade ? m.S + SymbolRateGroup::kUpgrade + UpgradeGroup::kSize + (c.E == 32 ? 12 : 0)
                                 : m.S + SymbolRateGroup::kUpgrade);
        // The read positions have no 12-byte gap in variant 6: 48 + 26 + 14 = 88.
        EXPECT_EQ(m.readPidAt, m.readSymbolRateAt + SymbolRateGroup::kUpgrade + (c.upgrade ? UpgradeGroup::kSize : 0));
        EXPECT_EQ(m.fixedVideoOutput, c.fixedVideo);
        EXPECT_EQ(m.reducedInfobox, c.reducedInfobox);
        EXPECT_EQ(m.hasUHF, c.uhf);
        EXPECT_EQ(m.hasUpgrade, c.upgrade);
        EXPECT_EQ(m.hasLNBVolt, c.E == 32);
    }
    // The count goes in two steps, so the last antenna is not simply raised by one: 15 gives 16
    // entries, and 16 gives 32 already.
    EXPECT_EQ(AntennaCount(15), 16u);
    EXPECT_EQ(AntennaCount(16), 32u);
    EXPECT_EQ(AntennaCount(31), 32u);
}

}  // namespace
}  // namespace cv3
