/*
 * Lays the menu settings and antenna entries into a zero-filled EEPROM image, field by field. The
 * menu variant is first turned into a TMenuLayout, which says where the symbol-rate group, the PID
 * group and the antenna entries go and which fields are left out. The order of writes matters: a
 * CRC is taken once the bytes it covers are in place, and the sealed checksum comes last because
 * it covers the other CRCs too.
 */
#include "image/MenuConfigImage.h"

#include "image/ImageLayout.h"
#include "image/MenuLayout.h"

#include <optional>

namespace cv3 {
namespace {

using Image = std::vector<std::uint8_t>;

// Screen modes other than 0 and 1 have no picture code; the byte stays zero.
std::optional<std::uint8_t> PictureCode(const TMenuConfigItem& m) {
    // A display format of 0x13 gives 0x03 in mode 0 (the low four bits) and 0x11 in mode 1 (0x10
    // plus bit 4).
    if (m.nScreenMode == 0) return static_cast<std::uint8_t>(m.nDisplayFormat & 0x0F);
    if (m.nScreenMode == 1) return static_cast<std::uint8_t>(0x10 | ((m.nDisplayFormat >> 4) & 1));
    return std::nullopt;
}

// Minutes east of UTC from hours * 100 + minutes; C++ division truncates toward zero as needed.
std::uint16_t TimeOffsetMinutes(std::int32_t offset) {
    // 530 gives 5 * 60 + 30 = 330; -330 gives -180 - 30 = -210, stored in two's complement as
    // 0xFF2E.
    return static_cast<std::uint16_t>(offset / 100 * 60 + offset % 100);
}

void PutAntennaEntry(Image& image, std::size_t pos, const TAntennaItem& a, const TMenuLayout& layout) {
    PutDWordBE(image, pos + AntennaEntry::dwLNBFreq, a.dwLNBFreq);
    PutWordBE(image, pos + AntennaEntry::wPosition, a.wPosition);
    PutWordBE(image, pos + AntennaEntry::wMovement, a.wMovement);
    PutByte(image, pos + AntennaEntry::ucSatelliteId, a.ucSatelliteId);
    PutByte(image, pos + AntennaEntry::ucOtherSetting, a.ucOtherSetting);
    PutByte(image, pos + AntennaEntry::ucMotorControl, a.ucMotorControl);
    PutByte(image, pos + AntennaEntry::ucDiseqcCmd, a.ucDiseqcCmd);
    // All 16 bytes as held: whatever stands behind the terminator reaches the receiver too.
    for (std::size_t k = 0; k < a.szLNBName.size(); ++k)
        PutByte(image, pos + AntennaEntry::szLNBName + k, static_cast<std::uint8_t>(a.szLNBName[k]));
    // In a 28-byte entry, offset 28 is already the first byte of the next entry or, after the last
    // one, of whatever follows the table.
    if (layout.hasLNBVolt) PutByte(image, pos + AntennaEntry::ucLNBVolt, a.ucLNBVolt);
}

}  // namespace

std::vector<std::uint8_t> MakeMenuConfigRawData(const TMenuConfigItem& m, const TAntennaList& antennas,
                                                std::uint8_t pMenuType, const TDefineValues& defines,
                                                int lastAntenna) {
    using namespace Eeprom;
    const TMenuLayout layout = MenuLayout(pMenuType);
    const std::size_t S = layout.S;
    const std::size_t P = layout.P;
    Image image(kEepromImageSize, 0);

    PutWordBE(image, wMenuDataVersion, 1);
    const std::uint8_t languages[] = {m.nMenuLang, m.nMainAudioLang, m.n2ndAudioLang, m.nSubtitleLang};
    for (std::size_t k = 0; k < 4; ++k) PutByte(image, nMenuLang + k, languages[k]);
    PutDWordBE(image, nTimeOffset, static_cast<std::uint32_t>(m.nTimeOffset));
    PutDWordBE(image, nTimerIndex, static_cast<std::uint32_t>(m.nTimerIndex));

    // The offset stored at nTimeOffset, now in minutes for the tail group. It and the mark at
    // 8183, the last byte under kTimeCrc, must stand before that CRC is taken.
    PutWordBE(image, kTime, TimeOffsetMinutes(m.nTimeOffset));
    PutByte(image, kTimeMark, kTimeMarkValue);

    const std::uint8_t video = layout.fixedVideoOutput ? 0xFF : m.nVideoOutput;
    PutByte(image, nVideoOutput, video);
    PutByte(image, kPicture, video);
    // The low bit alone survives, inverted: 0 is stored as 1 and 1 as 0. The picture group takes
    // the same setting uninverted in its high four bits, so there 1 becomes 0x10.
    PutByte(image, nAudioOutput, static_cast<std::uint8_t>((m.nAudioOutput + 1) & 1));
    PutByte(image, nScreenMode, m.nScreenMode);
    PutByte(image, nDisplayFormat, m.nDisplayFormat);
    PutByte(image, kPicture + 2, static_cast<std::uint8_t>(m.nAudioOutput * 16));
    if (const auto picture = PictureCode(m)) PutByte(image, kPicture + 3, *picture);

    PutByte(image, nInfoboxType,
            layout.reducedInfobox ? static_cast<std::uint8_t>(m.nInfoboxType != 0) : m.nInfoboxType);
    // Eleven consecutive bytes, 21 ... 31, in exactly this order; a twelfth would land on
    // nUHFChannel at 32.
    const std::uint8_t settings[] = {m.nInfoboxTime,  m.nMenuBackground, m.nChangeReservedMode,
                                     m.nServiceSelectionMethod, m.nNetworkIndex, m.nFavoriteIndex,
                                     m.nGenreIndex,   m.nAlphaIndex,     m.nUserYear,
                                     m.nUserMonth,    m.nUserDay};
    for (std::size_t k = 0; k < std::size(settings); ++k) PutByte(image, nInfoboxTime + k, settings[k]);

    // Without UHF both copies stay zero, and kUHFCrc is still taken over the zeros. The tail copy
    // puts PAL before channel and keeps just the low byte of the offset: 300 (0x012C) is stored
    // there as 0x2C.
    if (layout.hasUHF) {
        PutByte(image, nUHFChannel, m.nUHFChannel);
        PutByte(image, kUHF + 1, m.nUHFChannel);
        PutByte(image, nUHFPAL, m.nUHFPAL);
        PutByte(image, kUHF, m.nUHFPAL);
        PutWordBE(image, nUHFOffset, static_cast<std::uint16_t>(m.nUHFOffset));
        PutByte(image, kUHF + 2, static_cast<std::uint8_t>(m.nUHFOffset));
    }

    PutByte(image, nCensorShip + 1, m.nCensorShip);
    PutByte(image, nCensorShip, m.nCensorShip);
    PutWordBE(image, nPINCode, static_cast<std::uint16_t>(m.nPINCode));
    PutDWordBE(image, nAutoScanMode, static_cast<std::uint32_t>(m.nAutoScanMode));
    PutDWordBE(image, nFrequency, static_cast<std::uint32_t>(m.nFrequency));

    namespace R = SymbolRateGroup;
    PutDWordBE(image, S + R::nSymbolRate, static_cast<std::uint32_t>(m.nSymbolRate));
    for (std::size_t k = 0; k < m.nAddSymbolRate.size(); ++k)
        PutDWordBE(image, S + R::nAddSymbolRate + 4 * k, static_cast<std::uint32_t>(m.nAddSymbolRate[k]));
    const std::uint8_t tuning[] = {m.nAntennaId, m.nPolarization, m.nFEC, m.nNetworkSearch, m.nAutoSkip,
                                   m.nLNBPower};
    for (std::size_t k = 0; k < std::size(tuning); ++k) PutByte(image, S + R::nAntennaId + k, tuning[k]);

    // Where there is no upgrade group (variants 2 and 5), the PID group sits at 48 + 26 = 74, so
    // these fields would spill over and behind the PIDs.
    if (layout.hasUpgrade) {
        namespace U = UpgradeGroup;
        const std::size_t u = S + R::kUpgrade;
        PutByte(image, u + U::nUpgAntennaId, m.nUpgAntennaId);
        PutDWordBE(image, u + U::nUpgFrequency, m.nUpgFrequency);
        PutDWordBE(image, u + U::nUpgSymbolRate, m.nUpgSymbolRate);
        PutByte(image, u + U::nUpgPolarization, m.nUpgPolarization);
        PutByte(image, u + U::nUpgFEC, m.nUpgFEC);
        PutByte(image, u + U::nUpgLNBPower, m.nUpgLNBPower);
    }

    PutWordBE(image, P + PidGroup::wVideoPID, m.wVideoPID);
    PutWordBE(image, P + PidGroup::wAudioPID, m.wAudioPID);
    PutWordBE(image, P + PidGroup::wPCRPID, m.wPCRPID);
    PutWordBE(image, P + PidGroup::wFakeServiceId, m.wFakeServiceId);

    // Covers bytes 4 ... L + 3, so all fields up to the PIDs have to be complete. With L = 92 the
    // last byte covered is 95, the end of a PID group at 88.
    PutWordBE(image, crc16, Crc16(image, kCrcStart, layout.L));

    const std::size_t table = defines.EEP_ANT_OFFSET;
    const std::size_t count = AntennaCount(lastAntenna);
    for (std::size_t i = 0; i < count; ++i)
        PutAntennaEntry(image, table + kAntennaEntries + i * layout.E, antennas[i], layout);

    PutWordBE(image, kPictureCrc, Crc16(image, kPicture, kPictureSize));
    PutWordBE(image, kUHFCrc, Crc16(image, kUHF, kUHFSize));
    PutWordBE(image, kTimeCrc, Crc16(image, kTime, kTimeSize));

    const std::uint16_t antennaCrc = Crc16(image, table + kAntennaEntries, count * layout.E);
    PutWordBE(image, table, kAntennaMarker);
    PutWordBE(image, table + kAntennaCrc, antennaCrc);

    PutWordBE(image, kSealedChecksum, SealedCrc16(image, 0, kSealedChecksum));
    return image;
}

}  // namespace cv3
