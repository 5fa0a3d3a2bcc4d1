// The raw image reader: accessors over a flash service image uploaded from the receiver.
//
// Every byte of the image is read through the complementing readers (ReadInv.h). The receiver's
// addresses, counts and list positions are not trusted:
//  - the offset of an address is address - FLASH_BASE modulo 2^32, so an address below FLASH_BASE
//    lies outside the image;
//  - a record is decoded only when its whole extent lies inside the image (service 28 bytes plus
//    the name width, TS 26, network 24, provider 20); otherwise it is the all-zero record with an
//    empty name;
//  - a list position outside the image reads as 0;
//  - counts are taken as signed 32-bit values and clamped to what the channel list holds: 1000
//    transport streams, 500 networks, 500 providers, 100 entries per favourite list and 4000
//    services for TV and radio together (TV first, radio gets what is left). ClampNotes() tells
//    which tables were clamped; every lookup works with the clamped counts.
//
// The address-to-index lookups give the first matching index of their list (0 when none matches),
// from a map built once, so rebuilding a whole channel list is linear in its size.
//
// Thread safety: const after construction; the image and the define values must outlive the reader
// and not change while it is in use.
#pragma once

#include "image/DefineValues.h"
#include "image/RawRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace cv3 {

class RawImageReader {
public:
    // `flash` is the flash buffer as uploaded (complemented), normally kFlashBufferSize bytes;
    // `define` comes from SetupDefineValue for the image's flash variant.
    RawImageReader(std::span<const std::uint8_t> flash, const TDefineValues& define);

    // The image offset of a receiver address: Addr - FLASH_BASE, modulo 2^32.
    std::uint32_t FlashAddrToOffset(std::uint32_t Addr) const;

    std::int32_t GetTSNum() const { return tsNum_; }
    std::uint32_t GetTSAddrFromIndex(std::int32_t Index) const;
    std::int32_t GetTSIndexFromAddr(std::uint32_t Addr) const;
    TTSInfo GetTSInfo(std::uint32_t Addr) const;

    std::int32_t GetProviderNum() const { return providerNum_; }
    std::uint32_t GetProviderAddrFromIndex(std::int32_t Index) const;
    std::uint16_t GetProviderIndexFromAddr(std::uint32_t Addr) const;
    TProviderInfo GetProviderInfo(std::uint32_t Addr) const;

    std::int32_t GetNetworkNum() const { return networkNum_; }
    std::uint32_t GetNetworkAddrFromIndex(std::int32_t Index) const;
    std::int32_t GetNetworkIndexFromAddr(std::uint32_t Addr) const;
    TNetworkInfo GetNetworkInfo(std::uint32_t Addr) const;

    // List 0 is the TV list, 1 the radio list; any other list holds no services.
    std::int32_t GetServiceNum(std::int32_t List) const;
    // The Index-th service of a list, found by the list mode of the flash variant (listMode):
    //  - Compacted (flash variants 4 and 5): the (Index + 1)-th non-zero entry of the list, so the
    //    services with a service number come before those without;
    //  - TwoSections (flash variant 3, second section s = 999): below entry s, the entry itself, or,
    //    when it is 0, entry s + z, where z counts the zero entries before it; from Index s on,
    //    entry s + z + (Index - s), where z counts the zero entries among entries 0 ... s - 1;
    //  - Plain (the others): the entry at Index.
    // An Index outside the list's count, or an entry that the rule puts beyond the list, gives the
    // all-zero record.
    TServiceInfo GetServiceInfo(std::int32_t List, std::int32_t Index) const;
    TServiceInfo GetServiceInfoByAddr(std::uint32_t Addr) const;

    // The count of favourite list `List` of group `Group`: the low 16 bits of its 32-bit count,
    // clamped to 100.
    std::uint16_t GetFavoriteNum(std::uint8_t Group, std::uint8_t List) const;
    std::uint16_t GetFavoriteIndex(std::uint8_t Group, std::uint8_t List, std::int32_t Entry) const;

    // One text for each table whose count was clamped, for the note channel.
    const std::vector<std::string>& ClampNotes() const { return clampNotes_; }

private:
    using AddressIndex = std::unordered_map<std::uint32_t, std::int32_t>;

    std::uint64_t Ctl(std::uint32_t listOffset) const;
    std::uint64_t FavoriteList(std::uint8_t Group, std::uint32_t List) const;
    std::uint32_t ServiceListEntry(std::int32_t List, std::int64_t entry) const;
    std::vector<std::optional<std::uint32_t>> ResolveServiceList(std::int32_t List, std::int32_t count) const;
    AddressIndex IndexAddresses(std::uint32_t listOffset, std::int32_t count) const;
    std::int32_t ClampCount(std::int32_t count, std::int32_t capacity, const char* what);
    ShortString ReadName(std::uint64_t pos, std::uint32_t width) const;
    bool Inside(std::uint32_t offset, std::uint64_t size) const;

    std::span<const std::uint8_t> image_;
    const TDefineValues& define_;
    std::vector<std::string> clampNotes_;

    std::int32_t tsNum_ = 0;
    std::int32_t providerNum_ = 0;
    std::int32_t networkNum_ = 0;
    std::array<std::int32_t, 2> serviceNum_{};
    AddressIndex tsIndex_;
    AddressIndex providerIndex_;
    AddressIndex networkIndex_;
    std::array<std::vector<std::optional<std::uint32_t>>, 2> serviceAddr_;
};

}  // namespace cv3
