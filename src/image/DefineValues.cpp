/*
 * Turns a flash variant code into the numbers that place the regions of the service image. One
 * table row supplies what differs freely between variants; block count, addresses, image size and
 * ctl list offsets are then computed from it, each from values set just before, so the order of
 * the assignments matters. The record offset methods and the list of sealed regions only read the
 * finished value, which lets a builder and a checker agree on one layout.
 */
#include "image/DefineValues.h"

#include <algorithm>

namespace cv3 {
namespace {

// What one flash variant chooses; everything else in TDefineValues follows from it.
struct TFlashVariant {
    // The table rows fill these fields by position. Swapping two neighbours of the same type still
    // compiles but silently changes the meaning of every row.
    bool threeBlock;
    TFlagRecordLayout flagRecord;
    TDescriptorRecordLayout descriptorRecord;
    std::uint32_t perBlock, recSize, nameLen, nameReadLen, srvMax, eepAntOffset;
    bool typeInHighBits, hasServiceFlag;
    std::uint32_t secondSection;
    TServiceListMode listMode;
    bool renumbersProviders, noMenuBackground;
};

using enum TServiceListMode;

// The variant table, one row per flash variant 0 ... 7. A new variant is a new row (and its row in
// the golden test of DefineValuesTest).
constexpr TFlashVariant kFlashVariants[] = {
    // 3 blk flag record    descriptor record  /blk size name read  max  antennas high  flag second list         renum  no bg
    {false, TFLAG_TS_DEF,  TFM_DES_TS_DEF,  1365, 48, 20, 20, 2000, 2412, false, false, 0,   Plain,       false, true},
    {true,  TFLAG_TB_DEF,  TFM_DES_TB_DEF,  1365, 48, 20, 20, 4000, 2092, false, false, 0,   Plain,       false, false},
    {false, TFLAG_TS_QEL,  TFM_DES_TS_QEL,  1092, 60, 30, 30, 2000, 2832, false, false, 0,   Plain,       false, true},
    {false, TFLAG_TS_DEF,  TFM_DES_TS_DEF,  1365, 48, 20, 20, 2000, 2412, false, false, 999, TwoSections, true,  true},
    {true,  TFLAG_TB_DEF,  TFM_DES_TB_DEF,  1365, 48, 20, 20, 2000, 2092, false, true,  100, Compacted,   false, true},
    {false, TFLAG_TS_DEF,  TFM_DES_TS_DEF,  1365, 48, 20, 20, 2000, 2412, false, true,  100, Compacted,   false, false},
    {true,  TFLAG_TB_ZORM, TFM_DES_TB_ZORM, 1260, 52, 20, 22, 4000, 2092, true,  false, 0,   Plain,       false, false},
    {true,  TFLAG_TB_ZORM, TFM_DES_TB_ZORM, 1260, 52, 20, 20, 3700, 2092, true,  false, 0,   Plain,       false, false},
};

// A code above the table lays out as flash variant 1.
constexpr std::size_t kUnknownFlashRow = 1;

}  // namespace

TDefineValues SetupDefineValue(std::uint8_t pFlashType) {
    // A code such as 200 takes row 1 instead of reading past the table, while pFlashType still
    // reports 200.
    const TFlashVariant& row = kFlashVariants[pFlashType < std::size(kFlashVariants) ? pFlashType : kUnknownFlashRow];
    TDefineValues d;
    d.pFlashType = pFlashType;
    d.threeBlock = row.threeBlock;

    d.SRV_BLK_NUM = d.threeBlock ? 3 : 2;
    d.FLASH_BASE = d.threeBlock ? 0xB30A0000u : 0xB30B0000u;
    d.FLASH_ADDRESS = d.FLASH_BASE - 0xB3000000u;
    d.ETC_BLK_OFFSET = d.SRV_BLK_NUM * kFlashBlockSize;
    d.CTL_BLK_OFFSET = d.ETC_BLK_OFFSET + kFlashBlockSize;
    // The last two blocks are the ctl block and its copy. Two service blocks give etc at 0x20000,
    // ctl at 0x30000 and a size of 0x50000; three give 0x30000, 0x40000 and 0x60000.
    d.IMAGE_SIZE = d.CTL_BLK_OFFSET + 2 * kFlashBlockSize;

    d.flagRecord = row.flagRecord;
    d.descriptorRecord = row.descriptorRecord;
    d.SRV_PER_BLK = row.perBlock;
    d.SRV_REC_SIZE = row.recSize;
    d.SRV_NAME_LEN = row.nameLen;
    d.SRV_NAME_READ_LEN = row.nameReadLen;

    d.SRV_MAX = row.srvMax;
    d.SRV_LIST_SIZE = 4 + 4 * d.SRV_MAX;
    // The lists follow the two records without a gap, so a changed record size moves all of them.
    // Variant 0 starts at 20 + 1192 + 8 = 1220; in variant 1 the favourite area ends at 41586 +
    // 1632 = 43218, exactly CtlBlock::kFilledTail.
    d.CTL_TVLIST_OFFSET = static_cast<std::uint32_t>(CtlBlock::kFlagRecord + d.flagRecord.size +
                                                     d.descriptorRecord.size());
    d.CTL_RADIOLIST_OFFSET = d.CTL_TVLIST_OFFSET + d.SRV_LIST_SIZE;
    d.CTL_PRVLIST_OFFSET = d.CTL_TVLIST_OFFSET + 2 * d.SRV_LIST_SIZE;
    d.CTL_NETLIST_OFFSET = d.CTL_PRVLIST_OFFSET + CtlBlock::kProviderListSize;
    d.CTL_TSLIST_OFFSET = d.CTL_NETLIST_OFFSET + CtlBlock::kNetworkListSize;
    d.CTL_FAV_OFFSET = d.CTL_TSLIST_OFFSET + CtlBlock::kTSListSize;
    d.FAV_LIST_NUM = d.threeBlock ? 4 : 1;
    d.FAV_AREA_SIZE = 2 * d.FAV_LIST_NUM * FAV_LIST_SIZE;
    d.EEP_ANT_OFFSET = row.eepAntOffset;

    d.hasServiceKind = d.threeBlock;
    d.typeInHighBits = row.typeInHighBits;
    d.hasServiceFlag = row.hasServiceFlag;
    d.secondSection = row.secondSection;
    d.listMode = row.listMode;
    d.renumbersProviders = row.renumbersProviders;
    d.noMenuBackground = row.noMenuBackground;
    return d;
}

// The regions adjoin each other from kFlagRecord to the end of the favourite area, and one
// checksum spans both service lists. Offsets are relative to the ctl block, so a caller adds
// CTL_BLK_OFFSET.
std::array<TSealedRegion, 7> CtlSealedRegions(const TDefineValues& d) {
    namespace C = CtlBlock;
    const auto flagSize = static_cast<std::uint32_t>(d.flagRecord.size);
    return {{
        {"flag record checksum", C::kFlagChecksum, C::kFlagRecord, flagSize},
        {"descriptor record checksum", C::kDescriptorChecksum, static_cast<std::uint32_t>(C::kFlagRecord + flagSize),
         static_cast<std::uint32_t>(d.descriptorRecord.size())},
        {"service lists checksum", C::kServiceListsChecksum, d.CTL_TVLIST_OFFSET, 2 * d.SRV_LIST_SIZE},
        {"provider list checksum", C::kProviderListChecksum, d.CTL_PRVLIST_OFFSET, C::kProviderListSize},
        {"network list checksum", C::kNetworkListChecksum, d.CTL_NETLIST_OFFSET, C::kNetworkListSize},
        {"ts list checksum", C::kTSListChecksum, d.CTL_TSLIST_OFFSET, C::kTSListSize},
        {"favourite lists checksum", C::kFavoriteChecksum, d.CTL_FAV_OFFSET, d.FAV_AREA_SIZE},
    }};
}

// Only variant 6 is capped by its slots: 3 * 1260 = 3780, below its SRV_MAX of 4000.
std::uint32_t TDefineValues::SlotLimit() const { return std::min(SRV_MAX, SRV_BLK_NUM * SRV_PER_BLK); }

// Records do not cross a block boundary. With 1365 records of 48 bytes, slot 1364 ends at 65520
// and slot 1365 starts at 65536; the 16 bytes between them include the block end mark.
std::uint32_t TDefineValues::SlotOffset(std::uint32_t slot) const {
    return slot / SRV_PER_BLK * kFlashBlockSize + slot % SRV_PER_BLK * SRV_REC_SIZE;
}

std::uint32_t TDefineValues::TSRecordOffset(std::uint32_t index) const {
    return ETC_BLK_OFFSET + ETC_TS_OFFSET + static_cast<std::uint32_t>(TSRecord::kSize) * index;
}

// Index 500 would already be the first network record, since 28000 + 500 * 20 = 38000.
std::uint32_t TDefineValues::ProviderRecordOffset(std::uint32_t index) const {
    return ETC_BLK_OFFSET + ETC_PRV_OFFSET + static_cast<std::uint32_t>(ProviderRecord::kSize) * index;
}

std::uint32_t TDefineValues::NetworkRecordOffset(std::uint32_t index) const {
    return ETC_BLK_OFFSET + ETC_NET_OFFSET + static_cast<std::uint32_t>(NetworkRecord::kSize) * index;
}

}  // namespace cv3
