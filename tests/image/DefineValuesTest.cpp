/*
 * Checks the layout numbers that SetupDefineValue derives from a flash variant code against a
 * constant table. Each row goes through ExpectRow, which compares the returned TDefineValues with
 * the row and with relations between members, such as block offsets computed from the block count.
 * The remaining tests call the function twice in a row and exercise the arithmetic of the returned
 * value: slot limit, record offsets and the conversion between image offsets and flash addresses.
 */
#include "image/DefineValues.h"

#include <gtest/gtest.h>

#include <string_view>

namespace cv3 {
namespace {

// One row per flash variant, the values of the receiver's layout table.
struct Row {
    int flash;
    std::uint32_t blocks, base;
    std::string_view flag, descriptor;
    std::uint32_t perBlock, recSize, nameLen, srvMax, listSize;
    // Offsets inside the ctl block, in ascending order with no gaps. In variant 0 the TV list at
    // 1220 plus its 8004 bytes gives the radio list at 9224, and 8004 more gives prv at 17228.
    std::uint32_t tv, radio, prv, net, ts, fav, favNum, favArea;
    bool kind, highType, serviceFlag;
    // Index of the list entry where services with flag 0 start; 0 where a list has one section.
    std::uint32_t second;
    std::uint8_t ctlFlag;
    std::uint32_t eepAnt;
    // Need not equal nameLen: variant 6 has 22 here and a field of 20.
    std::uint32_t nameReadLen;
    TServiceListMode listMode;
    bool renumbers, noBackground;
};

using enum TServiceListMode;

// Rows are not sorted by variant, so an index into this table is not a variant code. listSize
// follows from srvMax as 4 + 4 * srvMax, for example 4 + 4 * 3700 = 14804 for variant 7.
constexpr Row kTable[] = {
    {0, 2, 0xB30B0000, "TFLAG_TS_DEF", "TFM_DES_TS_DEF", 1365, 48, 20, 2000, 8004,
     1220, 9224, 17228, 19232, 21236, 25240, 1, 408, false, false, false, 0, 0, 2412,
     20, Plain, false, true},
    {3, 2, 0xB30B0000, "TFLAG_TS_DEF", "TFM_DES_TS_DEF", 1365, 48, 20, 2000, 8004,
     1220, 9224, 17228, 19232, 21236, 25240, 1, 408, false, false, false, 999, 0, 2412,
     20, TwoSections, true, true},
    {5, 2, 0xB30B0000, "TFLAG_TS_DEF", "TFM_DES_TS_DEF", 1365, 48, 20, 2000, 8004,
     1220, 9224, 17228, 19232, 21236, 25240, 1, 408, false, false, true, 100, 0, 2412,
     20, Compacted, false, false},
    {2, 2, 0xB30B0000, "TFLAG_TS_QEL", "TFM_DES_TS_QEL", 1092, 60, 30, 2000, 8004,
     1084, 9088, 17092, 19096, 21100, 25104, 1, 408, false, false, false, 0, 4, 2832,
     30, Plain, false, true},
    {1, 3, 0xB30A0000, "TFLAG_TB_DEF", "TFM_DES_TB_DEF", 1365, 48, 20, 4000, 16004,
     1566, 17570, 33574, 35578, 37582, 41586, 4, 1632, true, false, false, 0, 4, 2092,
     20, Plain, false, false},
    {4, 3, 0xB30A0000, "TFLAG_TB_DEF", "TFM_DES_TB_DEF", 1365, 48, 20, 2000, 8004,
     1566, 9570, 17574, 19578, 21582, 25586, 4, 1632, true, false, true, 100, 4, 2092,
     20, Compacted, false, true},
    {6, 3, 0xB30A0000, "TFLAG_TB_ZORM", "TFM_DES_TB_ZORM", 1260, 52, 20, 4000, 16004,
     1486, 17490, 33494, 35498, 37502, 41506, 4, 1632, true, true, false, 0, 4, 2092,
     22, Plain, false, false},
    {7, 3, 0xB30A0000, "TFLAG_TB_ZORM", "TFM_DES_TB_ZORM", 1260, 52, 20, 3700, 14804,
     1486, 16290, 31094, 33098, 35102, 39106, 4, 1632, true, true, false, 0, 4, 2092,
     20, Plain, false, false},
    // Unknown codes behave as flash variant 1.
    {8, 3, 0xB30A0000, "TFLAG_TB_DEF", "TFM_DES_TB_DEF", 1365, 48, 20, 4000, 16004,
     1566, 17570, 33574, 35578, 37582, 41586, 4, 1632, true, false, false, 0, 4, 2092,
     20, Plain, false, false},
    {255, 3, 0xB30A0000, "TFLAG_TB_DEF", "TFM_DES_TB_DEF", 1365, 48, 20, 4000, 16004,
     1566, 17570, 33574, 35578, 37582, 41586, 4, 1632, true, false, false, 0, 4, 2092,
     20, Plain, false, false},
};

void ExpectRow(const TDefineValues& d, const Row& r) {
    // A failure below reports a line of this helper, which is the same for every row; the trace
    // tells which variant it was.
    SCOPED_TRACE("flash variant " + std::to_string(r.flash));
    EXPECT_EQ(d.pFlashType, r.flash);
    EXPECT_EQ(d.SRV_BLK_NUM, r.blocks);
    EXPECT_EQ(d.threeBlock, r.blocks == 3);
    EXPECT_EQ(d.FLASH_BASE, r.base);
    EXPECT_EQ(d.FLASH_ADDRESS, r.blocks == 2 ? 0xB0000u : 0xA0000u);
    EXPECT_EQ(d.ETC_BLK_OFFSET, r.blocks * 0x10000);
    EXPECT_EQ(d.CTL_BLK_OFFSET, (r.blocks + 1) * 0x10000);
    // Service blocks, the etc block and two ctl blocks make the image: (2 + 3) * 0x10000 =
    // 0x50000. Added to FLASH_ADDRESS, both sizes end at 0x100000.
    EXPECT_EQ(d.IMAGE_SIZE, r.blocks == 2 ? 0x50000u : 0x60000u);
    EXPECT_EQ(d.flagRecord.name, r.flag);
    EXPECT_EQ(d.descriptorRecord.name, r.descriptor);
    EXPECT_EQ(d.SRV_PER_BLK, r.perBlock);
    EXPECT_EQ(d.SRV_REC_SIZE, r.recSize);
    // Each record size divides 65520, so the last 16 bytes of a 65536-byte block lie outside the
    // slots and no record crosses a block boundary.
    EXPECT_EQ(d.SRV_PER_BLK * d.SRV_REC_SIZE, 65520u);
    EXPECT_EQ(d.SRV_NAME_LEN, r.nameLen);
    EXPECT_EQ(d.SRV_MAX, r.srvMax);
    EXPECT_EQ(d.SRV_LIST_SIZE, r.listSize);
    EXPECT_EQ(d.CTL_TVLIST_OFFSET, r.tv);
    EXPECT_EQ(d.CTL_RADIOLIST_OFFSET, r.radio);
    EXPECT_EQ(d.CTL_PRVLIST_OFFSET, r.prv);
    EXPECT_EQ(d.CTL_NETLIST_OFFSET, r.net);
    EXPECT_EQ(d.CTL_TSLIST_OFFSET, r.ts);
    EXPECT_EQ(d.CTL_FAV_OFFSET, r.fav);
    EXPECT_EQ(d.FAV_LIST_NUM, r.favNum);
    EXPECT_EQ(d.FAV_AREA_SIZE, r.favArea);
    EXPECT_EQ(d.hasServiceKind, r.kind);
    EXPECT_EQ(d.typeInHighBits, r.highType);
    EXPECT_EQ(d.hasServiceFlag, r.serviceFlag);
    EXPECT_EQ(d.secondSection, r.second);
    EXPECT_EQ(d.descriptorRecord.ctlFlag, r.ctlFlag);
    EXPECT_EQ(d.EEP_ANT_OFFSET, r.eepAnt);
    EXPECT_EQ(d.SRV_NAME_READ_LEN, r.nameReadLen);
    EXPECT_EQ(d.listMode, r.listMode);
    EXPECT_EQ(d.renumbersProviders, r.renumbers);
    EXPECT_EQ(d.noMenuBackground, r.noBackground);
    // The favourite area ends below the 0xFF tail of the ctl block.
    EXPECT_LE(d.CTL_FAV_OFFSET + d.FAV_AREA_SIZE, 43218u);
}

TEST(DefineValues, EveryVariantHasTheValuesOfTheLayoutTable) {
    for (const Row& r : kTable) ExpectRow(SetupDefineValue(static_cast<std::uint8_t>(r.flash)), r);
}

TEST(DefineValues, EachCallComputesEveryValueAfresh) {
    const TDefineValues after7 = [] {
        (void)SetupDefineValue(7);
        return SetupDefineValue(2);
    }();
    // Index 3 is the row of variant 2. Variant 7 differs from it in block count, record size and
    // service limit, so a value left over from the first call would show.
    ExpectRow(after7, kTable[3]);
}

// The limit is the smaller of SRV_MAX and blocks * records per block. Variant 6 has 3 * 1260 =
// 3780 slots for a maximum of 4000, so the slots decide; variant 7 has the same 3780 slots but a
// maximum of 3700.
TEST(DefineValues, SlotLimitIsCappedByTheSlotCapacity) {
    EXPECT_EQ(SetupDefineValue(0).SlotLimit(), 2000u);
    EXPECT_EQ(SetupDefineValue(1).SlotLimit(), 4000u);
    EXPECT_EQ(SetupDefineValue(6).SlotLimit(), 3780u);
    EXPECT_EQ(SetupDefineValue(7).SlotLimit(), 3700u);
}

TEST(DefineValues, RecordPlacesWrapModulo2To32) {
    const TDefineValues d = SetupDefineValue(0);
    EXPECT_EQ(d.SlotOffset(0), 0u);
    EXPECT_EQ(d.SlotOffset(1364), 1364u * 48);
    // Slot 1364 is the last of block 0 and ends at 65520; slot 1365 skips the rest of the block
    // and starts the next one.
    EXPECT_EQ(d.SlotOffset(1365), 0x10000u);
    EXPECT_EQ(d.OffsetToFlashAddr(d.TSRecordOffset(2)), 0xB30B0000u + 0x20000 + 56);
    EXPECT_EQ(d.ProviderRecordOffset(1), 0x20000u + 28000 + 20);
    EXPECT_EQ(d.NetworkRecordOffset(1), 0x20000u + 38000 + 24);
    // Index 0xFFFFFFFF acts as -1 in 32-bit arithmetic and lands one 28-byte record before the
    // table. A range check or a 64-bit type in the calculation would change this result.
    EXPECT_EQ(d.OffsetToFlashAddr(d.TSRecordOffset(0xFFFFFFFFu)), 0xB30B0000u + 0x20000u - 28u);
    EXPECT_EQ(d.FlashAddrToOffset(0xB30B0010u), 0x10u);
}

}  // namespace
}  // namespace cv3
