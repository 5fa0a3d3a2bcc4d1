/*
 * Decodes channel records and lists from a complemented flash image. The constructor does the work
 * that spans whole lists: it reads and clamps the counts, then uses them to build the
 * address-to-index maps and to resolve both service lists to addresses. The const accessors then
 * go from an index to an address and from an address to a record, whose own address fields lead on
 * to the transport stream, provider or network. Bad addresses and positions end in zero values or
 * empty records instead of errors.
 */
#include "image/RawImageReader.h"

#include "image/ImageRecords.h"
#include "image/ReadInv.h"

#include <algorithm>

namespace cv3 {
namespace {

// The bytes of a TS record that are decoded (the last two are never read).
constexpr std::uint64_t kTSDecodedSize = TSRecord::dwSmatvDiff + 2;
// Stands for a blank name in a record that lies inside the image; a record outside it keeps an
// empty name, so the two cases can be told apart.
constexpr std::string_view kUnknownName = "(Unknown)";
// The list numbers also index serviceNum_ and serviceAddr_ and scale the list position in
// ServiceListEntry, so TV has to stay 0 and radio 1.
constexpr std::int32_t kTVList = 0;
constexpr std::int32_t kRadioList = 1;

}  // namespace

RawImageReader::RawImageReader(std::span<const std::uint8_t> flash, const TDefineValues& define)
    : image_(flash), define_(define) {
    tsNum_ = ClampCount(ReadInvWord(image_, Ctl(define_.CTL_TSLIST_OFFSET)), kMaxTransportStreams,
                        "transport streams");
    providerNum_ = ClampCount(ReadInvWord(image_, Ctl(define_.CTL_PRVLIST_OFFSET)), kMaxProviders, "providers");
    networkNum_ = ClampCount(ReadInvWord(image_, Ctl(define_.CTL_NETLIST_OFFSET)), kMaxNetworks, "networks");

    // TV and radio share the service table: TV first, radio gets what is left.
    const auto tv = static_cast<std::int32_t>(ReadInvDWord(image_, Ctl(define_.CTL_TVLIST_OFFSET)));
    const auto radio = static_cast<std::int32_t>(ReadInvDWord(image_, Ctl(define_.CTL_RADIOLIST_OFFSET)));
    // 3900 TV and 300 radio services are read as 3900 and 100. A count of 0xFFFFFFFF is -1 as a
    // signed value and becomes 0.
    serviceNum_[kTVList] = std::clamp(tv, 0, kMaxServices);
    serviceNum_[kRadioList] = std::clamp(radio, 0, kMaxServices - serviceNum_[kTVList]);
    if (serviceNum_[kTVList] != tv || serviceNum_[kRadioList] != radio)
        clampNotes_.push_back("services: the image counts " + std::to_string(tv) + " TV and " +
                              std::to_string(radio) + " radio services; read as " +
                              std::to_string(serviceNum_[kTVList]) + " and " +
                              std::to_string(serviceNum_[kRadioList]) + " (" + std::to_string(kMaxServices) +
                              " in all at most)");

    // This pass just finds out whether a note is due, one for all lists together; GetFavoriteNum
    // does the clamping itself on each call.
    bool favoritesOver = false;
    for (std::uint32_t list = 0; list < define_.FAV_LIST_NUM; ++list)
        for (std::uint8_t group = 0; group < kFavoriteGroups; ++group)
            favoritesOver |= (ReadInvDWord(image_, FavoriteList(group, list)) & 0xFFFF) > kMaxFavorites;
    if (favoritesOver)
        clampNotes_.push_back("favourites: list counts above " + std::to_string(kMaxFavorites) + " are read as " +
                              std::to_string(kMaxFavorites));

    // The maps and service lists are sized by the clamped counts, so they can be built no earlier
    // than here.
    tsIndex_ = IndexAddresses(define_.CTL_TSLIST_OFFSET, tsNum_);
    providerIndex_ = IndexAddresses(define_.CTL_PRVLIST_OFFSET, providerNum_);
    networkIndex_ = IndexAddresses(define_.CTL_NETLIST_OFFSET, networkNum_);
    for (std::int32_t list : {kTVList, kRadioList})
        serviceAddr_[list] = ResolveServiceList(list, serviceNum_[list]);
}

// Returns the count limited to 0 ... capacity and leaves a note if that changed it: 1200 transport
// streams are read as 1000, with one note.
std::int32_t RawImageReader::ClampCount(std::int32_t count, std::int32_t capacity, const char* what) {
    const std::int32_t clamped = std::clamp(count, 0, capacity);
    if (clamped != count)
        clampNotes_.push_back(std::string(what) + ": the image counts " + std::to_string(count) + "; read as " +
                              std::to_string(clamped) + " (" + std::to_string(capacity) + " at most)");
    return clamped;
}

// Added in 64 bits, so that a large sum runs past the end of the image instead of wrapping round
// to a position inside it.
std::uint64_t RawImageReader::Ctl(std::uint32_t listOffset) const {
    return std::uint64_t{define_.CTL_BLK_OFFSET} + listOffset;
}

std::uint32_t RawImageReader::FlashAddrToOffset(std::uint32_t Addr) const { return define_.FlashAddrToOffset(Addr); }

// Callers pass the full extent of a record, so one that begins inside the image but runs over its
// end is refused as a whole.
bool RawImageReader::Inside(std::uint32_t offset, std::uint64_t size) const {
    return InsideImage(image_.size(), offset, size);
}

// try_emplace leaves an existing key alone, so a repeated address keeps its first index: the list
// A, B, A maps A to 0 and B to 1.
RawImageReader::AddressIndex RawImageReader::IndexAddresses(std::uint32_t listOffset, std::int32_t count) const {
    AddressIndex index;
    index.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        index.try_emplace(ReadInvDWord(image_, Ctl(listOffset) + CtlBlock::kListEntries + 4 * std::uint64_t(i)), i);
    return index;
}

namespace {

// A list position for any Index, negative ones included; positions before the image read as 0.
std::uint64_t ListPosition(std::uint64_t list, std::int64_t index) {
    // Computed as signed, since a negative index may lead below zero: with the first entry at 100,
    // index 3 gives 112, while index -30 gives -20 and so UINT64_MAX, which lies outside any
    // image.
    const std::int64_t pos = static_cast<std::int64_t>(list + CtlBlock::kListEntries) + 4 * index;
    return pos < 0 ? UINT64_MAX : static_cast<std::uint64_t>(pos);
}

// A miss gives 0, the same as a match on the first entry; a caller that must tell them apart has
// to compare the address of entry 0.
std::int32_t Lookup(const std::unordered_map<std::uint32_t, std::int32_t>& index, std::uint32_t Addr) {
    const auto found = index.find(Addr);
    return found == index.end() ? 0 : found->second;
}

}  // namespace

// Index is not held against tsNum_: beyond the count this returns whatever the image has at that
// position. The provider and network versions behave alike.
std::uint32_t RawImageReader::GetTSAddrFromIndex(std::int32_t Index) const {
    return ReadInvDWord(image_, ListPosition(Ctl(define_.CTL_TSLIST_OFFSET), Index));
}

std::uint32_t RawImageReader::GetProviderAddrFromIndex(std::int32_t Index) const {
    return ReadInvDWord(image_, ListPosition(Ctl(define_.CTL_PRVLIST_OFFSET), Index));
}

std::uint32_t RawImageReader::GetNetworkAddrFromIndex(std::int32_t Index) const {
    return ReadInvDWord(image_, ListPosition(Ctl(define_.CTL_NETLIST_OFFSET), Index));
}

std::int32_t RawImageReader::GetTSIndexFromAddr(std::uint32_t Addr) const { return Lookup(tsIndex_, Addr); }

// The cast loses nothing, because the indexes in this map stay below the 500 providers that the
// count is clamped to.
std::uint16_t RawImageReader::GetProviderIndexFromAddr(std::uint32_t Addr) const {
    return static_cast<std::uint16_t>(Lookup(providerIndex_, Addr));
}

std::int32_t RawImageReader::GetNetworkIndexFromAddr(std::uint32_t Addr) const {
    return Lookup(networkIndex_, Addr);
}

// A name ends at its first zero byte or after width bytes, so one that fills the field needs no
// terminator. The bytes A, B, 0, C give "AB".
ShortString RawImageReader::ReadName(std::uint64_t pos, std::uint32_t width) const {
    std::string name;
    for (std::uint32_t k = 0; k < width; ++k) {
        const std::uint8_t c = ReadInvByte(image_, pos + k);
        if (c == 0) break;
        name.push_back(static_cast<char>(c));
    }
    ShortString result;
    result.assign(name.empty() ? kUnknownName : std::string_view(name));
    return result;
}

TTSInfo RawImageReader::GetTSInfo(std::uint32_t Addr) const {
    const std::uint32_t o = FlashAddrToOffset(Addr);
    TTSInfo ts;
    // Must come before the reads: an address below FLASH_BASE turns into a huge offset, and
    // without this check the record would not reliably come out empty.
    if (!Inside(o, kTSDecodedSize)) return ts;
    ts.wOrgNetworkId = ReadInvWord(image_, o + TSRecord::wOrgNetworkId);
    ts.wTsId = ReadInvWord(image_, o + TSRecord::wTsId);
    ts.wAntennaIndex = ReadInvWord(image_, o + TSRecord::wAntennaIndex);
    ts.pNetworkAddr = ReadInvDWord(image_, o + TSRecord::pNetworkAddr);
    ts.SATTSInfo.dwFrequency = ReadInvDWord(image_, o + TSRecord::dwFrequency);
    ts.SATTSInfo.dwSymbolRate = ReadInvDWord(image_, o + TSRecord::dwSymbolRate);
    ts.SATTSInfo.wPosition = ReadInvWord(image_, o + TSRecord::wPosition);
    ts.SATTSInfo.ucPolarization = ReadInvByte(image_, o + TSRecord::ucPolarization);
    ts.SATTSInfo.ucFEC = ReadInvByte(image_, o + TSRecord::ucFEC);
    // Read as 16 bits despite the field's prefix, which is why kTSDecodedSize ends two bytes after
    // this offset.
    ts.dwSmatvDiff = ReadInvWord(image_, o + TSRecord::dwSmatvDiff);
    return ts;
}

TProviderInfo RawImageReader::GetProviderInfo(std::uint32_t Addr) const {
    const std::uint32_t o = FlashAddrToOffset(Addr);
    TProviderInfo provider;
    if (Inside(o, ProviderRecord::kSize))
        provider.szProviderName = ReadName(o + ProviderRecord::szProviderName, ProviderRecord::kNameWidth);
    return provider;
}

TNetworkInfo RawImageReader::GetNetworkInfo(std::uint32_t Addr) const {
    const std::uint32_t o = FlashAddrToOffset(Addr);
    TNetworkInfo network;
    if (!Inside(o, NetworkRecord::kSize)) return network;
    network.wNetworkId = ReadInvWord(image_, o + NetworkRecord::wNetworkId);
    network.reserved = ReadInvWord(image_, o + NetworkRecord::reserved);
    network.szNetworkName = ReadName(o + NetworkRecord::szNetworkName, NetworkRecord::kNameWidth);
    return network;
}

TServiceInfo RawImageReader::GetServiceInfoByAddr(std::uint32_t Addr) const {
    const std::uint32_t o = FlashAddrToOffset(Addr);
    TServiceInfo s;
    // The extent depends on the flash variant through the name width: with a width of 20, 28 + 20
    // = 48 bytes must lie inside the image.
    if (!Inside(o, ServiceRecord::szServiceName + std::uint64_t{define_.SRV_NAME_READ_LEN})) return s;
    s.wServiceId = ReadInvWord(image_, o + ServiceRecord::wServiceId);
    s.wPmtPID = ReadInvWord(image_, o + ServiceRecord::wPmtPID);
    s.wVideoPID = ReadInvWord(image_, o + ServiceRecord::wVideoPID);
    s.wAudioPID = ReadInvWord(image_, o + ServiceRecord::wAudioPID);
    s.wSubtitlePID = ReadInvWord(image_, o + ServiceRecord::wSubtitlePID);
    s.wTeletextPID = ReadInvWord(image_, o + ServiceRecord::wTeletextPID);
    s.wPCRPID = ReadInvWord(image_, o + ServiceRecord::wPCRPID);
    s.ServiceType = ReadInvByte(image_, o + ServiceRecord::ServiceType);
    // One byte holds the kind in its high four bits and the flags picked out by mask below; 0x35
    // gives kind 3.
    const std::uint8_t a = ReadInvByte(image_, o + ServiceRecord::Attributes);
    s.ServiceKind = a >> 4;
    s.bParentLock = (a & ServiceRecord::kParentLock) != 0;
    s.bExistService = (a & ServiceRecord::kExists) != 0;
    s.bSkipService = (a & ServiceRecord::kSkip) != 0;
    s.bScrambled = (a & ServiceRecord::kScrambled) != 0;
    s.ucSubtitleIndex = ReadInvByte(image_, o + ServiceRecord::ucSubtitleIndex);
    s.ucTeletextIndex = ReadInvByte(image_, o + ServiceRecord::ucTeletextIndex);
    s.wServiceFlag = ReadInvWord(image_, o + ServiceRecord::wServiceFlag);
    s.pTSAddr = ReadInvDWord(image_, o + ServiceRecord::pTSAddr);
    s.pProviderAddr = ReadInvDWord(image_, o + ServiceRecord::pProviderAddr);
    s.szServiceName = ReadName(o + ServiceRecord::szServiceName, define_.SRV_NAME_READ_LEN);
    return s;
}

std::int32_t RawImageReader::GetServiceNum(std::int32_t List) const {
    return List == kTVList || List == kRadioList ? serviceNum_[List] : 0;
}

// The radio entries are found SRV_LIST_SIZE bytes after the TV entries, not through
// CTL_RADIOLIST_OFFSET, which serves for the radio count. List must be 0 or 1, as it is not
// checked here.
std::uint32_t RawImageReader::ServiceListEntry(std::int32_t List, std::int64_t entry) const {
    return ReadInvDWord(image_, ListPosition(Ctl(define_.CTL_TVLIST_OFFSET) + std::uint64_t(List) * define_.SRV_LIST_SIZE,
                                             entry));
}

// Resolves every Index of a list once, so that the rules that look back over the list (counting
// zero or non-zero entries) stay linear over the whole list.
std::vector<std::optional<std::uint32_t>> RawImageReader::ResolveServiceList(std::int32_t List,
                                                                             std::int32_t count) const {
    // An element left empty means that the rule found no entry for that index; GetServiceInfo
    // turns it into the all-zero record.
    std::vector<std::optional<std::uint32_t>> addr(static_cast<std::size_t>(count));
    const std::int64_t listEnd = define_.SRV_MAX;
    const std::int64_t second = define_.secondSection;
    switch (define_.listMode) {
        case TServiceListMode::Compacted: {
            // The entries A, 0, B, C with a count of 3 resolve to A, B, C. If the list runs out
            // first, the remaining indexes stay empty.
            std::int32_t found = 0;
            for (std::int64_t entry = 0; entry < listEnd && found < count; ++entry)
                if (const std::uint32_t e = ServiceListEntry(List, entry); e != 0) addr[found++] = e;
            break;
        }
        case TServiceListMode::TwoSections: {
            std::int64_t zeros = 0;  // zero entries before the current one, in the first section
            // Indexes must be visited in ascending order, as zeros carries over from one to the
            // next. With second = 4 and entries A, 0, B, 0, C, D, E, the indexes 0 ... 3 give A,
            // C, B, D; by then zeros is 2, so index 4 takes entry 4 + 2 + 0 = 6, which is E.
            for (std::int32_t index = 0; index < count; ++index) {
                std::int64_t entry = index;
                if (index >= second) {
                    entry = second + zeros + (index - second);
                } else if (ServiceListEntry(List, index) == 0) {
                    entry = second + zeros++;
                }
                // Skipped zeros can push the entry past SRV_MAX, where this list ends; such an
                // index stays empty.
                if (entry < listEnd) addr[index] = ServiceListEntry(List, entry);
            }
            break;
        }
        case TServiceListMode::Plain:
            for (std::int32_t index = 0; index < count; ++index) addr[index] = ServiceListEntry(List, index);
            break;
    }
    return addr;
}

TServiceInfo RawImageReader::GetServiceInfo(std::int32_t List, std::int32_t Index) const {
    // Guards List as well: GetServiceNum gives 0 for any list but 0 and 1, so serviceAddr_ is not
    // reached with a bad list number.
    if (Index < 0 || Index >= GetServiceNum(List)) return {};
    const std::optional<std::uint32_t>& e = serviceAddr_[List][static_cast<std::size_t>(Index)];
    return e ? GetServiceInfoByAddr(*e) : TServiceInfo{};
}

// The two groups alternate list by list, so list 3 of group 1 starts 2 * 3 + 1 = 7 blocks in. A
// group of 2 would coincide with group 0 of the next list.
std::uint64_t RawImageReader::FavoriteList(std::uint8_t Group, std::uint32_t List) const {
    return Ctl(define_.CTL_FAV_OFFSET) + FAV_LIST_SIZE * (2 * std::uint64_t{List} + Group);
}

// A stored 0x00010005 counts as 5, since the high half is dropped before the clamp; 250 gives 100.
std::uint16_t RawImageReader::GetFavoriteNum(std::uint8_t Group, std::uint8_t List) const {
    const std::uint32_t count = ReadInvDWord(image_, FavoriteList(Group, List)) & 0xFFFF;
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(count, kMaxFavorites));
}

std::uint16_t RawImageReader::GetFavoriteIndex(std::uint8_t Group, std::uint8_t List, std::int32_t Entry) const {
    // Entries are two bytes each behind the 4-byte count, so entry 3 is at 4 + 6 = 10 from the
    // list's start. Entry is not checked against GetFavoriteNum; that bound is the caller's to
    // keep.
    const std::int64_t pos = static_cast<std::int64_t>(FavoriteList(Group, List)) + 4 + 2 * std::int64_t{Entry};
    return pos < 0 ? 0 : ReadInvWord(image_, static_cast<std::uint64_t>(pos));
}

}  // namespace cv3
