// The define values: every number that places a region of the two receiver images, derived from
// the flash variant.
//
// `SetupDefineValue(pFlashType)` computes the whole set afresh on every call from the row of the
// variant in the variant table (DefineValues.cpp); the conversion that uses it holds the returned
// value (there is no library-wide copy). Flash variants 0, 2, 3 and 5 are the two-block layout; every
// other code, known or not, is three-block, and a code above 7 behaves as flash variant 1. Every rule
// that differs between flash variants is a field here: no other code asks for a variant number.
// The value is plain data and thread-safe to share.
#pragma once

#include "image/ImageLayout.h"
#include "image/ImageRecords.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace cv3 {

// How the raw reader finds the services of the TV and radio lists.
enum class TServiceListMode : std::uint8_t {
    Plain,        // entry k is the k-th service
    Compacted,    // the services are the non-zero entries, in order
    TwoSections,  // a zero entry before secondSection stands for the next entry of the second section
};

struct TDefineValues {
    std::uint8_t pFlashType = 0;  // the code as given
    bool threeBlock = false;

    std::uint32_t SRV_BLK_NUM = 0;
    std::uint32_t FLASH_BASE = 0;
    std::uint32_t ETC_BLK_OFFSET = 0;
    std::uint32_t CTL_BLK_OFFSET = 0;
    std::uint32_t SRV_MAX = 0;
    std::uint32_t SRV_LIST_SIZE = 0;
    std::uint32_t CTL_TVLIST_OFFSET = 0;
    std::uint32_t CTL_RADIOLIST_OFFSET = 0;
    std::uint32_t CTL_PRVLIST_OFFSET = 0;
    std::uint32_t CTL_NETLIST_OFFSET = 0;
    std::uint32_t CTL_TSLIST_OFFSET = 0;
    std::uint32_t CTL_FAV_OFFSET = 0;
    std::uint32_t FAV_LIST_NUM = 0;
    std::uint32_t FAV_AREA_SIZE = 0;
    std::uint32_t EEP_ANT_OFFSET = 0;  // antenna table in the EEPROM image

    // Service slots.
    std::uint32_t SRV_PER_BLK = 0;
    std::uint32_t SRV_REC_SIZE = 0;
    std::uint32_t SRV_NAME_LEN = 0;       // name field width the builder writes
    std::uint32_t SRV_NAME_READ_LEN = 0;  // name field width a reader takes (22 in flash variant 6)

    TFlagRecordLayout flagRecord{};
    TDescriptorRecordLayout descriptorRecord{};

    bool hasServiceKind = false;     // ServiceKind in the high bits of the attribute byte
    bool typeInHighBits = false;     // ServiceType byte is 0x00 / 0x10
    bool hasServiceFlag = false;     // wServiceFlag at record offset 18
    std::uint32_t secondSection = 0;  // first entry of the TV/radio lists' second section; 0: none
    TServiceListMode listMode = TServiceListMode::Plain;
    bool renumbersProviders = false;  // the reader numbers one provider's services itself (RawToTnf.h)
    bool noMenuBackground = false;    // the receiver has no menu background choice (CheckData)

    std::uint32_t FLASH_ADDRESS = 0;  // flash address of the service image (FLASH_BASE - 0xB3000000)
    std::uint32_t IMAGE_SIZE = 0;     // bytes of the flash image in use: 0x50000 or 0x60000

    // Service slots the builder fills at most: SRV_MAX, capped by the slot capacity.
    std::uint32_t SlotLimit() const;

    // Characters of a service name the images keep: the field holds the name and its closing zero.
    std::uint32_t ServiceNameKept() const { return SRV_NAME_LEN > 0 ? SRV_NAME_LEN - 1 : 0; }

    // Image offsets and receiver addresses of records. Indices are not checked: every result is
    // computed modulo 2^32, as the receiver's 32-bit addresses are.
    std::uint32_t SlotOffset(std::uint32_t slot) const;
    std::uint32_t TSRecordOffset(std::uint32_t index) const;
    std::uint32_t ProviderRecordOffset(std::uint32_t index) const;
    std::uint32_t NetworkRecordOffset(std::uint32_t index) const;
    std::uint32_t OffsetToFlashAddr(std::uint32_t offset) const { return FLASH_BASE + offset; }
    std::uint32_t FlashAddrToOffset(std::uint32_t address) const { return address - FLASH_BASE; }
};

TDefineValues SetupDefineValue(std::uint8_t pFlashType);

// One of the seven sealed checksums of the ctl block: stored at ctl offset `at`, covering `size`
// bytes from ctl offset `from`.
struct TSealedRegion {
    std::string_view name;
    std::uint32_t at, from, size;
};

// The flag record, descriptor record, TV and radio lists, provider, network and TS lists and the
// favourite lists, in the order of their checksums.
std::array<TSealedRegion, 7> CtlSealedRegions(const TDefineValues& defines);

}  // namespace cv3
