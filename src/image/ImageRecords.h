// The records of the flash service image: where each field of a service, TS, provider and network
// record lies, the regions of the ctl block, and the flag and descriptor records that tell the
// receiver which record slots hold data.
//
// Everything here is a compile-time constant or a pure function; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cv3 {

// Service record (SRV_REC_SIZE bytes): field offsets. The name field is SRV_NAME_LEN wide; the
// bytes of the stride behind it keep their fill.
namespace ServiceRecord {
inline constexpr std::size_t wServiceId = 0;
inline constexpr std::size_t wPmtPID = 2;
inline constexpr std::size_t wVideoPID = 4;
inline constexpr std::size_t wAudioPID = 6;
inline constexpr std::size_t wSubtitlePID = 8;
inline constexpr std::size_t wTeletextPID = 10;
inline constexpr std::size_t wPCRPID = 12;
inline constexpr std::size_t ServiceType = 14;  // 0 TV, 1 radio; high four bits in flash variants 6, 7
inline constexpr std::size_t Attributes = 15;   // kind (bits 7-4), lock, exists, skip, scrambled
inline constexpr std::size_t ucSubtitleIndex = 16;
inline constexpr std::size_t ucTeletextIndex = 17;
inline constexpr std::size_t wServiceFlag = 18;
inline constexpr std::size_t pTSAddr = 20;
inline constexpr std::size_t pProviderAddr = 24;
inline constexpr std::size_t szServiceName = 28;

inline constexpr std::uint8_t kParentLock = 0x08;
inline constexpr std::uint8_t kExists = 0x04;
inline constexpr std::uint8_t kSkip = 0x02;
inline constexpr std::uint8_t kScrambled = 0x01;
// What the builder writes for the PIDs and indices the channel list does not carry.
inline constexpr std::uint16_t kNoPID = 0x2000;
inline constexpr std::uint8_t kNoIndex = 0xFF;
}  // namespace ServiceRecord

// TS record (28 bytes) in the etc block. Bytes 6-7 and 26-27 are never written.
namespace TSRecord {
inline constexpr std::size_t kSize = 28;
inline constexpr std::size_t wOrgNetworkId = 0;
inline constexpr std::size_t wTsId = 2;
inline constexpr std::size_t wAntennaIndex = 4;
inline constexpr std::size_t pNetworkAddr = 8;
inline constexpr std::size_t dwFrequency = 12;
inline constexpr std::size_t dwSymbolRate = 16;
inline constexpr std::size_t wPosition = 20;
inline constexpr std::size_t ucPolarization = 22;
inline constexpr std::size_t ucFEC = 23;
inline constexpr std::size_t dwSmatvDiff = 24;  // its low 16 bits
}  // namespace TSRecord

// Provider record (20 bytes): the name, a name field of width 20.
namespace ProviderRecord {
inline constexpr std::size_t kSize = 20;
inline constexpr std::size_t szProviderName = 0;
inline constexpr std::size_t kNameWidth = 20;
}  // namespace ProviderRecord

// Network record (24 bytes): id, reserved word, name field of width 20.
namespace NetworkRecord {
inline constexpr std::size_t kSize = 24;
inline constexpr std::size_t wNetworkId = 0;
inline constexpr std::size_t reserved = 2;
inline constexpr std::size_t szNetworkName = 4;
inline constexpr std::size_t kNameWidth = 20;
}  // namespace NetworkRecord

// Regions of the etc block: room for 1000 TS, 500 provider and 500 network records.
inline constexpr std::uint32_t ETC_TS_OFFSET = 0;
inline constexpr std::uint32_t ETC_PRV_OFFSET = 28000;
inline constexpr std::uint32_t ETC_NET_OFFSET = 38000;
inline constexpr std::uint32_t kEtcUsedEnd = 50000;  // bytes from here to the block end keep 0xFF

// The ctl block: seven sealed checksums, six zero bytes, the flag record, the descriptor record,
// then the lists (offsets per variant in TDefineValues).
namespace CtlBlock {
inline constexpr std::size_t kFlagChecksum = 0;
inline constexpr std::size_t kDescriptorChecksum = 2;
inline constexpr std::size_t kServiceListsChecksum = 4;
inline constexpr std::size_t kProviderListChecksum = 6;
inline constexpr std::size_t kNetworkListChecksum = 8;
inline constexpr std::size_t kTSListChecksum = 10;
inline constexpr std::size_t kFavoriteChecksum = 12;
inline constexpr std::size_t kFlagRecord = 20;
// Provider and network list: count (2 bytes), 2 zero bytes, 500 entries of 4 bytes.
inline constexpr std::size_t kProviderListSize = 2004;
inline constexpr std::size_t kNetworkListSize = 2004;
// TS list: count (2 bytes), 2 zero bytes, 1000 entries of 4 bytes.
inline constexpr std::size_t kTSListSize = 4004;
// Entries of every list begin 4 bytes after its start.
inline constexpr std::size_t kListEntries = 4;
// Bytes from here to the end of the ctl block are 0xFF in every variant.
inline constexpr std::size_t kFilledTail = 43218;
}  // namespace CtlBlock

// A favourite list: a 4-byte count and 100 entries of 2 bytes.
inline constexpr std::uint32_t FAV_LIST_SIZE = 204;

// Layout of a flag record: blk_full (one byte per service block) at 0, then the `f` rows (one per
// block), then the 500-byte etc part (TS at 0, PRV at 250, NET at 375), the record ending in the
// 32-bit `dummy`. Each data byte holds four 2-bit codes, item 0 in the top bits.
struct TFlagRecordLayout {
    std::string_view name;
    std::size_t size;
    std::size_t blocks;   // service blocks covered
    std::size_t rowSize;  // bytes per `f` row

    constexpr std::size_t BlkFull(std::size_t block) const { return block; }
    constexpr std::size_t Row(std::size_t block) const { return blocks + block * rowSize; }
    constexpr std::size_t Etc() const { return blocks + blocks * rowSize; }
    constexpr std::size_t TS() const { return Etc(); }
    constexpr std::size_t PRV() const { return Etc() + 250; }
    constexpr std::size_t NET() const { return Etc() + 375; }
    constexpr std::size_t Dummy() const { return size - 4; }
};

inline constexpr TFlagRecordLayout TFLAG_TS_DEF{"TFLAG_TS_DEF", 1192, 2, 342};
inline constexpr TFlagRecordLayout TFLAG_TS_QEL{"TFLAG_TS_QEL", 1056, 2, 274};
inline constexpr TFlagRecordLayout TFLAG_TB_DEF{"TFLAG_TB_DEF", 1536, 3, 342};
inline constexpr TFlagRecordLayout TFLAG_TB_ZORM{"TFLAG_TB_ZORM", 1456, 3, 316};

// Every byte of a fresh flag record: all items free, `dummy` 0x55555555.
inline constexpr std::uint8_t kFlagRecordFill = 0x55;
inline constexpr std::uint8_t kFlagFree = 0b01;
inline constexpr std::uint8_t kFlagUsed = 0b10;
// blk_full values.
inline constexpr std::uint8_t kBlockFull = 2;
inline constexpr std::uint8_t kBlockNotFull = 1;

// The 2-bit code of item `item` of the code array that starts at `array` in `record`.
std::uint8_t GetFlagCode(std::span<const std::uint8_t> record, std::size_t array, std::size_t item);
void SetFlagCode(std::span<std::uint8_t> record, std::size_t array, std::size_t item, std::uint8_t code);

// Layout of a descriptor record: a (flag, blk) byte pair per service block, then etc, then ctl.
struct TDescriptorRecordLayout {
    std::string_view name;
    std::size_t blocks;
    std::uint8_t ctlFlag;  // first byte of the ctl pair: 0 or 4

    constexpr std::size_t size() const { return 2 * (blocks + 2); }
};

inline constexpr TDescriptorRecordLayout TFM_DES_TS_DEF{"TFM_DES_TS_DEF", 2, 0};
inline constexpr TDescriptorRecordLayout TFM_DES_TS_QEL{"TFM_DES_TS_QEL", 2, 4};
inline constexpr TDescriptorRecordLayout TFM_DES_TB_DEF{"TFM_DES_TB_DEF", 3, 4};
inline constexpr TDescriptorRecordLayout TFM_DES_TB_ZORM{"TFM_DES_TB_ZORM", 3, 4};

// Writes the descriptor record at the start of `out` (at least layout.size() bytes): service block
// b as (2, b), etc as (3, 0), ctl as (ctlFlag, 0).
void PutDescriptorRecord(std::span<std::uint8_t> out, const TDescriptorRecordLayout& layout);

}  // namespace cv3
