// The in-memory channel model: services, transport streams, networks, providers, favourite lists,
// antennas and menu settings of one receiver.
//
// A conversion fills one `ChannelModel` from a single source (a TNF file or the receiver images) and
// hands it to a single target. Tables refer to one another by index from 0. The model is plain data:
// a value-initialised `ChannelModel` is all zero bytes, which is the state every reader starts from.
// Records compare field by field (names by their text).
// It is large (about 450 KB), so allocate it on the heap (`MakeChannelModel`).
//
// Thread safety: none; a model belongs to the one conversion that uses it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace cv3 {

// A short string: a length byte followed by up to 40 characters of 8-bit text. Longer text is cut to
// its first 40 characters when it is stored.
struct ShortString {
    static constexpr std::size_t kCapacity = 40;

    std::uint8_t len = 0;
    std::array<char, kCapacity> chars{};

    std::string_view view() const { return {chars.data(), len}; }
    std::string str() const { return std::string(view()); }
    void assign(std::string_view text);
    bool operator==(const ShortString& other) const { return view() == other.view(); }
};

inline constexpr int kMaxServices = 4000;
inline constexpr int kMaxTransportStreams = 1000;
inline constexpr int kMaxNetworks = 500;
inline constexpr int kMaxProviders = 500;
inline constexpr int kFavoriteGroups = 2;
inline constexpr int kFavoriteLists = 4;
inline constexpr int kMaxFavorites = 100;
inline constexpr int kAntennaSlots = 32;
inline constexpr int kLNBNameSize = 16;

// Marks an antenna slot that is not in use.
inline constexpr std::uint32_t kUnusedLNBFreq = 0xFFFFFFFFu;

struct DTServiceInfo {
    std::uint16_t wServiceId;
    std::uint16_t wPmtPID;
    std::uint16_t wVideoPID;
    std::uint16_t wAudioPID;
    std::uint16_t wSubtitlePID;  // raw reader only
    std::uint16_t wTeletextPID;  // raw reader only
    std::uint16_t wPCRPID;
    std::uint8_t ServiceType;  // 0 TV, anything else radio
    std::uint8_t ServiceKind;
    bool bParentLock;
    bool bExistService;  // raw reader only
    bool bSkipService;
    bool bScrambled;
    std::uint8_t ucSubtitleIndex;  // raw reader only
    std::uint8_t ucTeletextIndex;  // raw reader only
    std::uint16_t wServiceFlag;
    std::uint32_t pTSIndex;
    std::uint32_t pProviderIndex;
    ShortString szServiceName;

    bool operator==(const DTServiceInfo&) const = default;
};

struct DTServiceTable {
    std::uint16_t wTVNum;
    std::uint16_t wRadioNum;
    std::uint16_t wCurTVIdx;      // unused by the conversions
    std::uint16_t wPrevTVIdx;     // unused
    std::uint16_t wRadioIdx;      // unused
    std::uint16_t wPrevRadioIdx;  // unused
    std::array<DTServiceInfo, kMaxServices> SVCInfo;

    bool operator==(const DTServiceTable&) const = default;
};

struct DTSATTSInfo {
    std::uint32_t dwFrequency;
    std::uint32_t dwSymbolRate;
    std::uint16_t wPosition;  // raw reader only
    std::uint8_t ucPolarization;
    std::uint8_t ucFEC;

    bool operator==(const DTSATTSInfo&) const = default;
};

struct DTTSInfo {
    std::uint16_t wOrgNetworkId;
    std::uint16_t wTsId;
    std::uint16_t wAntennaIndex;
    std::uint32_t pNetworkIndex;
    DTSATTSInfo SATTSInfo;
    std::uint32_t dwSmatvDiff;  // raw reader only

    bool operator==(const DTTSInfo&) const = default;
};

struct DTTSTable {
    std::uint16_t wTSNum;
    std::array<DTTSInfo, kMaxTransportStreams> TSInfo;

    bool operator==(const DTTSTable&) const = default;
};

struct DTNetworkInfo {
    std::uint16_t wNetworkId;
    std::uint16_t reserved;
    ShortString szNetworkName;

    bool operator==(const DTNetworkInfo&) const = default;
};

struct DTNetworkTable {
    std::uint16_t wNetworkNum;
    std::array<DTNetworkInfo, kMaxNetworks> NetworkInfo;

    bool operator==(const DTNetworkTable&) const = default;
};

struct DTProviderInfo {
    std::uint8_t NilHeader;  // unused by the conversions
    ShortString szProviderName;

    bool operator==(const DTProviderInfo&) const = default;
};

struct DTProviderTable {
    std::uint16_t wProviderNum;
    std::array<DTProviderInfo, kMaxProviders> ProviderInfo;

    bool operator==(const DTProviderTable&) const = default;
};

// Indexed [group][list] and [group][list][entry].
struct DTFavoriteTable {
    std::array<std::array<std::uint16_t, kFavoriteLists>, kFavoriteGroups> wFavNum;
    std::array<std::array<std::array<std::uint16_t, kMaxFavorites>, kFavoriteLists>, kFavoriteGroups>
        FavIndex;

    bool operator==(const DTFavoriteTable&) const = default;
};

struct TAntennaItem {
    std::uint32_t dwLNBFreq;  // kUnusedLNBFreq marks an unused slot
    std::uint16_t wPosition;
    std::uint16_t wMovement;
    std::uint8_t ucSatelliteId;
    std::uint8_t ucOtherSetting;
    std::uint8_t ucMotorControl;
    std::uint8_t ucDiseqcCmd;
    // NUL-terminated when shorter than 16 characters; bytes behind the NUL are kept as they are.
    std::array<char, kLNBNameSize> szLNBName;
    std::uint8_t ucLNBVolt;  // carried by the menu-variant 6 image only

    // The name up to its first NUL (all 16 bytes when there is none).
    std::string_view name() const;

    bool operator==(const TAntennaItem&) const = default;
};

using TAntennaList = std::array<TAntennaItem, kAntennaSlots>;

struct TMenuConfigItem {
    std::uint16_t wMenuDataVersion;
    std::uint16_t crc16;
    std::uint8_t nMenuLang;
    std::uint8_t nMainAudioLang;
    std::uint8_t n2ndAudioLang;
    std::uint8_t nSubtitleLang;
    std::int32_t nTimeOffset;  // hours * 100 + minutes, both carrying the sign
    std::int32_t nTimerIndex;
    std::uint8_t nVideoOutput;
    std::uint8_t nAudioOutput;
    std::uint8_t nScreenMode;
    std::uint8_t nDisplayFormat;
    std::uint8_t nInfoboxType;
    std::uint8_t nInfoboxTime;
    std::uint8_t nMenuBackground;
    std::uint8_t nChangeReservedMode;
    std::uint8_t nServiceSelectionMethod;
    std::uint8_t nNetworkIndex;
    std::uint8_t nFavoriteIndex;
    std::uint8_t nGenreIndex;
    std::uint8_t nAlphaIndex;
    std::uint8_t nUserYear;
    std::uint8_t nUserMonth;
    std::uint8_t nUserDay;
    std::uint8_t nUHFChannel;
    std::uint8_t nUHFPAL;
    std::int16_t nUHFOffset;
    std::uint8_t nCensorShip;
    std::int16_t nPINCode;
    std::int32_t nAutoScanMode;
    std::int32_t nFrequency;
    std::int32_t nSymbolRate;
    std::array<std::int32_t, 4> nAddSymbolRate;
    std::uint8_t nAntennaId;
    std::uint8_t nPolarization;
    std::uint8_t nFEC;
    std::uint8_t nNetworkSearch;
    std::uint8_t nAutoSkip;
    std::uint8_t nLNBPower;
    std::uint8_t nUpgAntennaId;
    std::uint32_t nUpgFrequency;
    std::uint32_t nUpgSymbolRate;
    std::uint8_t nUpgPolarization;
    std::uint8_t nUpgFEC;
    std::uint8_t nUpgLNBPower;
    std::uint16_t wVideoPID;
    std::uint16_t wAudioPID;
    std::uint16_t wPCRPID;
    std::uint16_t wFakeServiceId;

    bool operator==(const TMenuConfigItem&) const = default;
};

// The seven areas of one conversion.
struct ChannelModel {
    DTServiceTable services;
    DTTSTable transportStreams;
    DTNetworkTable networks;
    DTProviderTable providers;
    DTFavoriteTable favorites;
    TAntennaList antennas;
    TMenuConfigItem menu;

    bool operator==(const ChannelModel&) const = default;
};

// A zero-filled model on the heap.
std::unique_ptr<ChannelModel> MakeChannelModel();

}  // namespace cv3
