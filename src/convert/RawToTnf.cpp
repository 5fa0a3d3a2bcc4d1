#include "convert/RawToTnf.h"

#include "image/ImageLayout.h"
#include "image/MenuLayout.h"
#include "image/ReadInv.h"
#include "channel/TnfWriter.h"
#include "toolkit/Messages.h"

#include <string_view>

namespace cv3 {
namespace {

constexpr std::string_view kRenumberedProvider = "KAJ";

// The tail copies the reader takes its picture, sound, UHF and time values from.
constexpr std::size_t kTailVideoOutput = Eeprom::kPicture;
constexpr std::size_t kTailAudioOutput = Eeprom::kPicture + 2;  // nAudioOutput in the high four bits
constexpr std::size_t kTailPictureCode = Eeprom::kPicture + 3;
constexpr std::size_t kTailUHFPAL = Eeprom::kUHF;
constexpr std::size_t kTailUHFChannel = Eeprom::kUHF + 1;
constexpr std::size_t kTailUHFOffset = Eeprom::kUHF + 2;  // low byte, signed
constexpr std::size_t kTailTimeMinutes = Eeprom::kTime;

// Where the reader takes the symbol-rate group: 60 in menu variant 4 (not the builder's 50).
constexpr std::size_t kReaderSymbolRate = 0x30;
constexpr std::size_t kReaderSymbolRateMenu4 = 0x3C;

DTServiceInfo ToTableEntry(const TServiceInfo& s, const RawImageReader& reader) {
    DTServiceInfo entry{};
    entry.wServiceId = s.wServiceId;
    entry.wPmtPID = s.wPmtPID;
    entry.wVideoPID = s.wVideoPID;
    entry.wAudioPID = s.wAudioPID;
    entry.wSubtitlePID = s.wSubtitlePID;
    entry.wTeletextPID = s.wTeletextPID;
    entry.wPCRPID = s.wPCRPID;
    entry.ServiceType = s.ServiceType;
    entry.ServiceKind = s.ServiceKind;
    entry.bParentLock = s.bParentLock;
    entry.bExistService = s.bExistService;
    entry.bSkipService = s.bSkipService;
    entry.bScrambled = s.bScrambled;
    entry.ucSubtitleIndex = s.ucSubtitleIndex;
    entry.ucTeletextIndex = s.ucTeletextIndex;
    entry.wServiceFlag = s.wServiceFlag;
    entry.pTSIndex = static_cast<std::uint32_t>(reader.GetTSIndexFromAddr(s.pTSAddr));
    entry.pProviderIndex = reader.GetProviderIndexFromAddr(s.pProviderAddr);
    entry.szServiceName = s.szServiceName;
    return entry;
}

// Flash variant 3 numbers the services of one provider itself: TV services 1, 2, 3, ... and radio
// services 1, 2, 3, ..., in table order. "The TV services" are those taken from the TV list.
void RenumberProviderServices(ChannelModel& model) {
    const DTProviderTable& providers = model.providers;
    std::uint32_t owner = 0;
    while (owner < providers.wProviderNum && providers.ProviderInfo[owner].szProviderName.view() != kRenumberedProvider)
        ++owner;
    if (owner == providers.wProviderNum) return;

    DTServiceTable& services = model.services;
    std::uint16_t tv = 0;
    std::uint16_t radio = 0;
    for (int i = 0; i < services.wTVNum + services.wRadioNum; ++i) {
        DTServiceInfo& s = services.SVCInfo[static_cast<std::size_t>(i)];
        if (s.pProviderIndex == owner) s.wServiceFlag = i < services.wTVNum ? ++tv : ++radio;
    }
}

}  // namespace

void MakeServiceItem(const RawImageReader& reader, const TDefineValues& define, ChannelModel& model) {
    DTServiceTable& services = model.services;
    std::size_t next = 0;
    for (const std::int32_t list : {0, 1}) {
        const std::int32_t n = reader.GetServiceNum(list);
        for (std::int32_t i = 0; i < n; ++i) services.SVCInfo[next++] = ToTableEntry(reader.GetServiceInfo(list, i), reader);
        (list == 0 ? services.wTVNum : services.wRadioNum) = static_cast<std::uint16_t>(n);
    }

    DTProviderTable& providers = model.providers;
    providers.wProviderNum = static_cast<std::uint16_t>(reader.GetProviderNum());
    for (std::int32_t i = 0; i < reader.GetProviderNum(); ++i)
        providers.ProviderInfo[static_cast<std::size_t>(i)].szProviderName =
            reader.GetProviderInfo(reader.GetProviderAddrFromIndex(i)).szProviderName;

    DTNetworkTable& networks = model.networks;
    networks.wNetworkNum = static_cast<std::uint16_t>(reader.GetNetworkNum());
    for (std::int32_t i = 0; i < reader.GetNetworkNum(); ++i) {
        const TNetworkInfo network = reader.GetNetworkInfo(reader.GetNetworkAddrFromIndex(i));
        DTNetworkInfo& entry = networks.NetworkInfo[static_cast<std::size_t>(i)];
        entry.wNetworkId = network.wNetworkId;
        entry.reserved = network.reserved;
        entry.szNetworkName = network.szNetworkName;
    }

    DTTSTable& streams = model.transportStreams;
    streams.wTSNum = static_cast<std::uint16_t>(reader.GetTSNum());
    for (std::int32_t i = 0; i < reader.GetTSNum(); ++i) {
        const TTSInfo ts = reader.GetTSInfo(reader.GetTSAddrFromIndex(i));
        DTTSInfo& entry = streams.TSInfo[static_cast<std::size_t>(i)];
        entry.wOrgNetworkId = ts.wOrgNetworkId;
        entry.wTsId = ts.wTsId;
        entry.wAntennaIndex = ts.wAntennaIndex;
        entry.pNetworkIndex = static_cast<std::uint32_t>(reader.GetNetworkIndexFromAddr(ts.pNetworkAddr));
        entry.SATTSInfo = {ts.SATTSInfo.dwFrequency, ts.SATTSInfo.dwSymbolRate, ts.SATTSInfo.wPosition,
                           ts.SATTSInfo.ucPolarization, ts.SATTSInfo.ucFEC};
        entry.dwSmatvDiff = ts.dwSmatvDiff;
    }

    DTFavoriteTable& favorites = model.favorites;
    for (std::uint8_t g = 0; g < kFavoriteGroups; ++g)
        for (std::uint8_t l = 0; l < define.FAV_LIST_NUM && l < kFavoriteLists; ++l) {
            const std::uint16_t n = reader.GetFavoriteNum(g, l);
            for (std::uint16_t k = 0; k < n; ++k) favorites.FavIndex[g][l][k] = reader.GetFavoriteIndex(g, l, k);
            favorites.wFavNum[g][l] = n;
        }

    if (define.pFlashType == 3) RenumberProviderServices(model);
}

void MakeMenuConfigItem(std::span<const std::uint8_t> eeprom, std::uint8_t pMenuType, TMenuConfigItem& m) {
    const TMenuLayout layout = MenuLayout(pMenuType);
    const auto byte = [&](std::size_t pos) { return ReadInvByte(eeprom, pos); };
    const auto word = [&](std::size_t pos) { return ReadInvWord(eeprom, pos); };
    const auto dword = [&](std::size_t pos) { return ReadInvDWord(eeprom, pos); };

    m.wMenuDataVersion = word(Eeprom::wMenuDataVersion);
    m.crc16 = word(Eeprom::crc16);
    m.nMenuLang = byte(Eeprom::nMenuLang);
    m.nMainAudioLang = byte(Eeprom::nMenuLang + 1);
    m.n2ndAudioLang = byte(Eeprom::nMenuLang + 2);
    m.nSubtitleLang = byte(Eeprom::nMenuLang + 3);

    // The receiver keeps minutes; the channel list hours * 100 + minutes, both with the sign.
    const auto minutes = static_cast<std::int16_t>(word(kTailTimeMinutes));
    m.nTimeOffset = minutes / 60 * 100 + minutes % 60;
    m.nTimerIndex = static_cast<std::int32_t>(dword(Eeprom::nTimerIndex));

    m.nVideoOutput = byte(kTailVideoOutput);
    m.nAudioOutput = byte(kTailAudioOutput) >> 4;
    switch (const std::uint8_t a = byte(kTailPictureCode)) {
        case 0x00: m.nScreenMode = 0; m.nDisplayFormat = 0; break;
        case 0x01: m.nScreenMode = 0; m.nDisplayFormat = 1; break;
        case 0x10: m.nScreenMode = 1; m.nDisplayFormat = 32; break;
        case 0x11: m.nScreenMode = 1; m.nDisplayFormat = 48; break;
        default: m.nScreenMode = a; m.nDisplayFormat = byte(Eeprom::nDisplayFormat); break;
    }

    std::uint8_t* const settings[] = {&m.nInfoboxType,   &m.nInfoboxTime,  &m.nMenuBackground,
                                      &m.nChangeReservedMode, &m.nServiceSelectionMethod, &m.nNetworkIndex,
                                      &m.nFavoriteIndex, &m.nGenreIndex,   &m.nAlphaIndex,
                                      &m.nUserYear,      &m.nUserMonth,    &m.nUserDay};
    for (std::size_t i = 0; i < std::size(settings); ++i) *settings[i] = byte(Eeprom::nInfoboxType + i);

    m.nUHFChannel = byte(kTailUHFChannel);
    m.nUHFPAL = byte(kTailUHFPAL);
    m.nUHFOffset = static_cast<std::int8_t>(byte(kTailUHFOffset));
    m.nCensorShip = byte(Eeprom::nCensorShip);
    m.nPINCode = static_cast<std::int16_t>(word(Eeprom::nPINCode));
    m.nAutoScanMode = static_cast<std::int32_t>(dword(Eeprom::nAutoScanMode));
    m.nFrequency = static_cast<std::int32_t>(dword(Eeprom::nFrequency));

    const std::size_t b = layout.variant == 4 ? kReaderSymbolRateMenu4 : kReaderSymbolRate;
    m.nSymbolRate = static_cast<std::int32_t>(dword(b));
    for (std::size_t i = 0; i < m.nAddSymbolRate.size(); ++i)
        m.nAddSymbolRate[i] = static_cast<std::int32_t>(dword(b + 4 + 4 * i));
    m.nAntennaId = byte(b + 20);
    m.nPolarization = byte(b + 21);
    m.nFEC = byte(b + 22);
    m.nNetworkSearch = byte(b + 23);
    m.nAutoSkip = byte(b + 24);
    m.nLNBPower = byte(b + 25);

    // The variants without the upgrade group keep the PIDs where it would begin.
    std::size_t p = b + 26;
    if (layout.hasUpgrade) {
        m.nUpgAntennaId = byte(b + 26);
        m.nUpgFrequency = dword(b + 28);
        m.nUpgSymbolRate = dword(b + 32);
        m.nUpgPolarization = byte(b + 36);
        m.nUpgFEC = byte(b + 37);
        m.nUpgLNBPower = byte(b + 38);
        p = b + 40;
    }
    m.wVideoPID = word(p);
    m.wAudioPID = word(p + 2);
    m.wPCRPID = word(p + 4);
    m.wFakeServiceId = word(p + 6);
}

void MakeAntennaItem(std::span<const std::uint8_t> eeprom, std::uint8_t pMenuType, const TDefineValues& define,
                     int LastAntenna, TAntennaList& antennas) {
    const TMenuLayout layout = MenuLayout(pMenuType);
    for (int n = 0; n < kAntennaSlots; ++n) {
        TAntennaItem& a = antennas[static_cast<std::size_t>(n)];
        a = TAntennaItem{};
        if (n > LastAntenna) {
            a.dwLNBFreq = kUnusedLNBFreq;
            continue;
        }
        const std::size_t at = define.EEP_ANT_OFFSET + Eeprom::kAntennaEntries + static_cast<std::size_t>(n) * layout.E;
        a.dwLNBFreq = ReadInvDWord(eeprom, at + AntennaEntry::dwLNBFreq);
        a.wPosition = ReadInvWord(eeprom, at + AntennaEntry::wPosition);
        a.wMovement = ReadInvWord(eeprom, at + AntennaEntry::wMovement);
        a.ucSatelliteId = ReadInvByte(eeprom, at + AntennaEntry::ucSatelliteId);
        a.ucOtherSetting = ReadInvByte(eeprom, at + AntennaEntry::ucOtherSetting);
        a.ucMotorControl = ReadInvByte(eeprom, at + AntennaEntry::ucMotorControl);
        a.ucDiseqcCmd = ReadInvByte(eeprom, at + AntennaEntry::ucDiseqcCmd);
        for (std::size_t i = 0; i < a.szLNBName.size(); ++i)
            a.szLNBName[i] = static_cast<char>(ReadInvByte(eeprom, at + AntennaEntry::szLNBName + i));
        if (layout.hasLNBVolt) a.ucLNBVolt = ReadInvByte(eeprom, at + AntennaEntry::ucLNBVolt);
    }
}

std::unique_ptr<ChannelModel> RawImagesToModel(const UploadedImages& images, std::uint8_t pMenuType,
                                               const TDefineValues& define, int LastAntenna) {
    auto model = MakeChannelModel();
    const RawImageReader reader(images.flash, define);
    for (const std::string& note : reader.ClampNotes()) Messages().Note(note);
    MakeServiceItem(reader, define, *model);
    MakeMenuConfigItem(images.eeprom, pMenuType, model->menu);
    MakeAntennaItem(images.eeprom, pMenuType, define, LastAntenna, model->antennas);
    return model;
}

std::unique_ptr<ChannelModel> RawToTnf(const std::filesystem::path& InName, const std::filesystem::path& OutName, std::uint8_t MenuType,
              std::uint8_t FlashType, std::uint8_t AntennaFlag) {
    const TDefineValues define = SetupDefineValue(FlashType);
    const UploadedImages images = LoadUploadedImage(InName, define);
    auto model = RawImagesToModel(images, MenuType, define, AntennaFlag == 0 ? 15 : 31);
    SaveDataFile(*model, OutName);
    return model;
}

}  // namespace cv3
