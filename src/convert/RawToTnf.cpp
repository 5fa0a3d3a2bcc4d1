/*
 * Decodes the two uploaded images into one channel model and saves it as a TNF file. RawToTnf gets
 * the define values for the flash type, loads the images with them and hands both to
 * RawImagesToModel, which runs the three Make functions over a fresh model. Those fill separate
 * parts of the model and read nothing from one another. Service and stream records refer to other
 * tables by index, so each table has to keep the order in which the reader counts its entries.
 */
#include "convert/RawToTnf.h"

#include "image/ImageLayout.h"
#include "image/MenuLayout.h"
#include "image/ReadInv.h"
#include "channel/TnfWriter.h"
#include "toolkit/Messages.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace cv3 {
namespace {

// Compared with the whole provider name, case included: "Kaj" or "KAJ 2" does not match.
constexpr std::string_view kRenumberedProvider = "KAJ";

// The tail copies the reader takes its picture, sound, UHF and time values from.
constexpr std::size_t kTailVideoOutput = Eeprom::kPicture;
constexpr std::size_t kTailAudioOutput = Eeprom::kPicture + 2;  // nAudioOutput in the high four bits
constexpr std::size_t kTailPictureCode = Eeprom::kPicture + 3;
constexpr std::size_t kTailUHFPAL = Eeprom::kUHF;
constexpr std::size_t kTailUHFChannel = Eeprom::kUHF + 1;
constexpr std::size_t kTailUHFOffset = Eeprom::kUHF + 2;  // low byte, signed
constexpr std::size_t kTailTimeMinutes = Eeprom::kTime;

// The picture codes the reader knows; any other code is taken as the screen mode itself, with the
// display format of byte 19.
struct TPictureCode {
    std::uint8_t code, nScreenMode, nDisplayFormat;
};
constexpr TPictureCode kPictureCodes[] = {{0x00, 0, 0}, {0x01, 0, 1}, {0x10, 1, 32}, {0x11, 1, 48}};

// Copies one service record field by field. The two receiver addresses become table indices, since
// an address has no meaning outside the flash image.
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
    // These indices fit the model's tables because MakeServiceItem stores stream i and provider i
    // of the reader in slot i.
    entry.pTSIndex = static_cast<std::uint32_t>(reader.GetTSIndexFromAddr(s.pTSAddr));
    entry.pProviderIndex = reader.GetProviderIndexFromAddr(s.pProviderAddr);
    entry.szServiceName = s.szServiceName;
    return entry;
}

// A variant that renumbers providers numbers the services of one provider itself: TV services 1, 2, 3, ... and radio
// services 1, 2, 3, ..., in table order. "The TV services" are those taken from the TV list.
void RenumberProviderServices(ChannelModel& model) {
    const DTProviderTable& providers = model.providers;
    std::uint32_t owner = 0;
    // Stops at the first match, so a second provider of the same name keeps its numbers. The scan
    // ends at wProviderNum when no name matches, and then no service is changed.
    while (owner < providers.wProviderNum && providers.ProviderInfo[owner].szProviderName.view() != kRenumberedProvider)
        ++owner;
    if (owner == providers.wProviderNum) return;

    DTServiceTable& services = model.services;
    std::uint16_t tv = 0;
    std::uint16_t radio = 0;
    // Relies on the TV services filling the slots below wTVNum, with the radio services right
    // behind them. With 3 TV and 2 radio services, of which slots 1, 2 and 4 belong to the
    // provider, the numbers given are 1, 2 and 1.
    for (int i = 0; i < services.wTVNum + services.wRadioNum; ++i) {
        DTServiceInfo& s = services.SVCInfo[static_cast<std::size_t>(i)];
        if (s.pProviderIndex == owner) s.wServiceFlag = i < services.wTVNum ? ++tv : ++radio;
    }
}

}  // namespace

// The loops index the model's tables straight from the reader's counts, with no bounds check of
// their own, so a count must not exceed the size of its table.
void MakeServiceItem(const RawImageReader& reader, const TDefineValues& define, ChannelModel& model) {
    DTServiceTable& services = model.services;
    std::size_t next = 0;
    // `next` runs on from list 0 to list 1, which puts the first radio service at slot wTVNum.
    // RenumberProviderServices depends on that.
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
        // Filled by position: the values must stay in the order in which the members of SATTSInfo
        // are declared.
        entry.SATTSInfo = {ts.SATTSInfo.dwFrequency, ts.SATTSInfo.dwSymbolRate, ts.SATTSInfo.wPosition,
                           ts.SATTSInfo.ucPolarization, ts.SATTSInfo.ucFEC};
        entry.dwSmatvDiff = ts.dwSmatvDiff;
    }

    DTFavoriteTable& favorites = model.favorites;
    // The smaller of FAV_LIST_NUM and kFavoriteLists ends the inner loop: a variant with fewer
    // lists leaves the others as they were, and one with more cannot run past the array.
    for (std::uint8_t g = 0; g < kFavoriteGroups; ++g)
        for (std::uint8_t l = 0; l < define.FAV_LIST_NUM && l < kFavoriteLists; ++l) {
            const std::uint16_t n = reader.GetFavoriteNum(g, l);
            for (std::uint16_t k = 0; k < n; ++k) favorites.FavIndex[g][l][k] = reader.GetFavoriteIndex(g, l, k);
            favorites.wFavNum[g][l] = n;
        }

    // Has to come last: it needs the provider names, both service counts and each pProviderIndex,
    // and it overwrites wServiceFlag values copied above.
    if (define.renumbersProviders) RenumberProviderServices(model);
}

// Most settings sit at the same EEPROM position in every menu variant. Only the symbol-rate group,
// with the upgrade group inside it, and the PID group move, and MenuLayout gives their start.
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
    // Division and remainder both round toward zero, so the two parts carry the same sign: 330
    // minutes become 500 + 30 = 530, and -90 become -100 - 30 = -130.
    m.nTimeOffset = minutes / 60 * 100 + minutes % 60;
    m.nTimerIndex = static_cast<std::int32_t>(dword(Eeprom::nTimerIndex));

    m.nVideoOutput = byte(kTailVideoOutput);
    m.nAudioOutput = byte(kTailAudioOutput) >> 4;
    const std::uint8_t code = byte(kTailPictureCode);
    const auto known = std::find_if(std::begin(kPictureCodes), std::end(kPictureCodes),
                                    [code](const TPictureCode& c) { return c.code == code; });
    // Code 0x11 gives screen mode 1 and display format 48. Code 0x02 is not in the table, so the
    // screen mode becomes 2 and the display format is read from its own byte.
    if (known != std::end(kPictureCodes)) {
        m.nScreenMode = known->nScreenMode;
        m.nDisplayFormat = known->nDisplayFormat;
    } else {
        m.nScreenMode = code;
        m.nDisplayFormat = byte(Eeprom::nDisplayFormat);
    }

    // The pointers stand in the order of the bytes in the EEPROM, one byte each from nInfoboxType
    // on: nMenuBackground is read at +2, nUserDay at +11. Moving or inserting an entry shifts all
    // that follow.
    std::uint8_t* const settings[] = {&m.nInfoboxType,   &m.nInfoboxTime,  &m.nMenuBackground,
                                      &m.nChangeReservedMode, &m.nServiceSelectionMethod, &m.nNetworkIndex,
                                      &m.nFavoriteIndex, &m.nGenreIndex,   &m.nAlphaIndex,
                                      &m.nUserYear,      &m.nUserMonth,    &m.nUserDay};
    for (std::size_t i = 0; i < std::size(settings); ++i) *settings[i] = byte(Eeprom::nInfoboxType + i);

    m.nUHFChannel = byte(kTailUHFChannel);
    m.nUHFPAL = byte(kTailUHFPAL);
    // The cast restores the sign: a stored 0xFB is -5, not 251.
    m.nUHFOffset = static_cast<std::int8_t>(byte(kTailUHFOffset));
    m.nCensorShip = byte(Eeprom::nCensorShip);
    m.nPINCode = static_cast<std::int16_t>(word(Eeprom::nPINCode));
    m.nAutoScanMode = static_cast<std::int32_t>(dword(Eeprom::nAutoScanMode));
    m.nFrequency = static_cast<std::int32_t>(dword(Eeprom::nFrequency));

    namespace R = SymbolRateGroup;
    // Start of the symbol-rate group for this variant; the R offsets below count from here, not
    // from the start of the image.
    const std::size_t b = layout.readSymbolRateAt;
    m.nSymbolRate = static_cast<std::int32_t>(dword(b + R::nSymbolRate));
    // Four bytes a rate, so the third one is read 8 bytes after the first.
    for (std::size_t i = 0; i < m.nAddSymbolRate.size(); ++i)
        m.nAddSymbolRate[i] = static_cast<std::int32_t>(dword(b + R::nAddSymbolRate + 4 * i));
    // Consecutive bytes from nAntennaId on; as with `settings`, the order of the pointers is the
    // order in the image.
    std::uint8_t* const tuning[] = {&m.nAntennaId, &m.nPolarization, &m.nFEC,
                                    &m.nNetworkSearch, &m.nAutoSkip, &m.nLNBPower};
    for (std::size_t i = 0; i < std::size(tuning); ++i) *tuning[i] = byte(b + R::nAntennaId + i);

    // Without an upgrade group the nUpg fields keep the values they had on entry.
    if (layout.hasUpgrade) {
        namespace U = UpgradeGroup;
        // The upgrade group lies at a fixed distance inside the symbol-rate group and so moves
        // along with it.
        const std::size_t u = b + R::kUpgrade;
        m.nUpgAntennaId = byte(u + U::nUpgAntennaId);
        m.nUpgFrequency = dword(u + U::nUpgFrequency);
        m.nUpgSymbolRate = dword(u + U::nUpgSymbolRate);
        m.nUpgPolarization = byte(u + U::nUpgPolarization);
        m.nUpgFEC = byte(u + U::nUpgFEC);
        m.nUpgLNBPower = byte(u + U::nUpgLNBPower);
    }
    const std::size_t p = layout.readPidAt;
    m.wVideoPID = word(p + PidGroup::wVideoPID);
    m.wAudioPID = word(p + PidGroup::wAudioPID);
    m.wPCRPID = word(p + PidGroup::wPCRPID);
    m.wFakeServiceId = word(p + PidGroup::wFakeServiceId);
}

void MakeAntennaItem(std::span<const std::uint8_t> eeprom, std::uint8_t pMenuType, const TDefineValues& define,
                     int LastAntenna, TAntennaList& antennas) {
    const TMenuLayout layout = MenuLayout(pMenuType);
    for (int n = 0; n < kAntennaSlots; ++n) {
        TAntennaItem& a = antennas[static_cast<std::size_t>(n)];
        // Clearing the slot first keeps values of an earlier use out of it, and leaves zero in
        // what is not read below.
        a = TAntennaItem{};
        // LastAntenna is itself a used slot: with 15, slots 0 to 15 are read and slot 16 is the
        // first marked unused.
        if (n > LastAntenna) {
            a.dwLNBFreq = kUnusedLNBFreq;
            continue;
        }
        // Entries follow one another at a distance of layout.E bytes, which depends on the menu
        // variant: slot 2 begins 2 * E bytes after slot 0.
        const std::size_t at = define.EEP_ANT_OFFSET + Eeprom::kAntennaEntries + static_cast<std::size_t>(n) * layout.E;
        a.dwLNBFreq = ReadInvDWord(eeprom, at + AntennaEntry::dwLNBFreq);
        a.wPosition = ReadInvWord(eeprom, at + AntennaEntry::wPosition);
        a.wMovement = ReadInvWord(eeprom, at + AntennaEntry::wMovement);
        a.ucSatelliteId = ReadInvByte(eeprom, at + AntennaEntry::ucSatelliteId);
        a.ucOtherSetting = ReadInvByte(eeprom, at + AntennaEntry::ucOtherSetting);
        a.ucMotorControl = ReadInvByte(eeprom, at + AntennaEntry::ucMotorControl);
        a.ucDiseqcCmd = ReadInvByte(eeprom, at + AntennaEntry::ucDiseqcCmd);
        // The name is taken over its full width and no terminating zero is added, so a name may
        // fill the whole array.
        for (std::size_t i = 0; i < a.szLNBName.size(); ++i)
            a.szLNBName[i] = static_cast<char>(ReadInvByte(eeprom, at + AntennaEntry::szLNBName + i));
        // Where entries have no voltage byte, ucLNBVolt stays zero from the reset above.
        if (layout.hasLNBVolt) a.ucLNBVolt = ReadInvByte(eeprom, at + AntennaEntry::ucLNBVolt);
    }
}

// Works on images in memory, so RoundTripModel can use it without an uploaded file. `define` must
// belong to the flash variant the images were built for, as the reader finds its way by it.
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
    // The last slot number is passed, not the count: 15 for 16 slots, 31 for 32.
    auto model = RawImagesToModel(images, MenuType, define, AntennaFlag == 0 ? 15 : 31);
    SaveDataFile(*model, OutName);
    return model;
}

}  // namespace cv3
