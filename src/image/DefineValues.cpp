#include "image/DefineValues.h"

#include <algorithm>

namespace cv3 {
namespace {

// The flash variant codes of the two-block layout; every other code, known or not, has three blocks.
bool IsTwoBlockFlash(std::uint8_t pFlashType) {
    return pFlashType == 0 || pFlashType == 2 || pFlashType == 3 || pFlashType == 5;
}

}  // namespace

TDefineValues SetupDefineValue(std::uint8_t pFlashType) {
    TDefineValues d;
    const std::uint8_t v = pFlashType;
    d.pFlashType = v;
    d.threeBlock = !IsTwoBlockFlash(v);

    d.SRV_BLK_NUM = d.threeBlock ? 3 : 2;
    d.FLASH_BASE = d.threeBlock ? 0xB30A0000u : 0xB30B0000u;
    d.FLASH_ADDRESS = d.FLASH_BASE - 0xB3000000u;
    d.ETC_BLK_OFFSET = d.SRV_BLK_NUM * kFlashBlockSize;
    d.CTL_BLK_OFFSET = d.ETC_BLK_OFFSET + kFlashBlockSize;
    d.IMAGE_SIZE = d.CTL_BLK_OFFSET + 2 * kFlashBlockSize;

    switch (v) {
        case 0: case 3: case 5:
            d.flagRecord = TFLAG_TS_DEF;
            d.descriptorRecord = TFM_DES_TS_DEF;
            break;
        case 2:
            d.flagRecord = TFLAG_TS_QEL;
            d.descriptorRecord = TFM_DES_TS_QEL;
            break;
        case 6: case 7:
            d.flagRecord = TFLAG_TB_ZORM;
            d.descriptorRecord = TFM_DES_TB_ZORM;
            break;
        default:
            d.flagRecord = TFLAG_TB_DEF;
            d.descriptorRecord = TFM_DES_TB_DEF;
            break;
    }

    if (v == 2) {
        d.SRV_PER_BLK = 1092;
        d.SRV_REC_SIZE = 60;
    } else if (v == 6 || v == 7) {
        d.SRV_PER_BLK = 1260;
        d.SRV_REC_SIZE = 52;
    } else {
        d.SRV_PER_BLK = 1365;
        d.SRV_REC_SIZE = 48;
    }
    d.SRV_NAME_LEN = v == 2 ? 30 : 20;
    d.SRV_NAME_READ_LEN = v == 2 ? 30 : v == 6 ? 22 : 20;

    d.SRV_MAX = (v <= 5 && v != 1) ? 2000 : v == 7 ? 3700 : 4000;
    d.SRV_LIST_SIZE = 4 + 4 * d.SRV_MAX;
    d.CTL_TVLIST_OFFSET = static_cast<std::uint32_t>(CtlBlock::kFlagRecord + d.flagRecord.size +
                                                     d.descriptorRecord.size());
    d.CTL_RADIOLIST_OFFSET = d.CTL_TVLIST_OFFSET + d.SRV_LIST_SIZE;
    d.CTL_PRVLIST_OFFSET = d.CTL_TVLIST_OFFSET + 2 * d.SRV_LIST_SIZE;
    d.CTL_NETLIST_OFFSET = d.CTL_PRVLIST_OFFSET + CtlBlock::kProviderListSize;
    d.CTL_TSLIST_OFFSET = d.CTL_NETLIST_OFFSET + CtlBlock::kNetworkListSize;
    d.CTL_FAV_OFFSET = d.CTL_TSLIST_OFFSET + CtlBlock::kTSListSize;
    d.FAV_LIST_NUM = d.threeBlock ? 4 : 1;
    d.FAV_AREA_SIZE = 2 * d.FAV_LIST_NUM * FAV_LIST_SIZE;
    d.EEP_ANT_OFFSET = (v == 0 || v == 3 || v == 5) ? 2412 : v == 2 ? 2832 : 2092;

    d.hasServiceKind = d.threeBlock;
    d.typeInHighBits = v == 6 || v == 7;
    d.hasServiceFlag = v == 4 || v == 5;
    d.secondSection = v == 3 ? 999 : (v == 4 || v == 5) ? 100 : 0;
    return d;
}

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

std::uint32_t TDefineValues::SlotLimit() const { return std::min(SRV_MAX, SRV_BLK_NUM * SRV_PER_BLK); }

std::uint32_t TDefineValues::SlotOffset(std::uint32_t slot) const {
    return slot / SRV_PER_BLK * kFlashBlockSize + slot % SRV_PER_BLK * SRV_REC_SIZE;
}

std::uint32_t TDefineValues::TSRecordOffset(std::uint32_t index) const {
    return ETC_BLK_OFFSET + ETC_TS_OFFSET + static_cast<std::uint32_t>(TSRecord::kSize) * index;
}

std::uint32_t TDefineValues::ProviderRecordOffset(std::uint32_t index) const {
    return ETC_BLK_OFFSET + ETC_PRV_OFFSET + static_cast<std::uint32_t>(ProviderRecord::kSize) * index;
}

std::uint32_t TDefineValues::NetworkRecordOffset(std::uint32_t index) const {
    return ETC_BLK_OFFSET + ETC_NET_OFFSET + static_cast<std::uint32_t>(NetworkRecord::kSize) * index;
}

}  // namespace cv3
