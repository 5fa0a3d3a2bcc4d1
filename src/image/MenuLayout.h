// Layout of the EEPROM configuration image (8192 bytes): the fixed offsets, and the parts that move
// with the menu variant (S, P, L, E and the groups a variant leaves out).
//
// Pure constants and functions; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv3 {

namespace Eeprom {
inline constexpr std::size_t wMenuDataVersion = 0;  // always 1
inline constexpr std::size_t crc16 = 2;             // CRC of L bytes from kCrcStart
inline constexpr std::size_t kCrcStart = 4;
inline constexpr std::size_t nMenuLang = 4;  // then nMainAudioLang, n2ndAudioLang, nSubtitleLang
inline constexpr std::size_t nTimeOffset = 8;
inline constexpr std::size_t nTimerIndex = 12;
inline constexpr std::size_t nVideoOutput = 16;
inline constexpr std::size_t nAudioOutput = 17;  // low bit, inverted
inline constexpr std::size_t nScreenMode = 18;
inline constexpr std::size_t nDisplayFormat = 19;
inline constexpr std::size_t nInfoboxType = 20;
inline constexpr std::size_t nInfoboxTime = 21;  // then ten more bytes up to nUserDay at 31
inline constexpr std::size_t nUHFChannel = 32;
inline constexpr std::size_t nUHFPAL = 33;
inline constexpr std::size_t nUHFOffset = 34;
inline constexpr std::size_t nCensorShip = 36;  // and again at 37
inline constexpr std::size_t nPINCode = 38;
inline constexpr std::size_t nAutoScanMode = 40;
inline constexpr std::size_t nFrequency = 44;
inline constexpr std::size_t kTimerList = 1072;  // 932 bytes, written by the receiver only
inline constexpr std::size_t kTimerListSize = 932;

// Three tail groups, each a CRC followed by the bytes it covers.
inline constexpr std::size_t kPictureCrc = 8144;  // over 8146 ... 8151
inline constexpr std::size_t kPicture = 8146;     // video output (same as 16); 8148 audio; 8149 picture code
inline constexpr std::size_t kPictureSize = 6;
inline constexpr std::size_t kUHFCrc = 8152;  // over 8154 ... 8159
inline constexpr std::size_t kUHF = 8154;     // UHF PAL, channel, offset low byte
inline constexpr std::size_t kUHFSize = 6;
inline constexpr std::size_t kTimeCrc = 8160;  // over 8162 ... 8183
inline constexpr std::size_t kTime = 8162;     // time offset in minutes (16 bits)
inline constexpr std::size_t kTimeSize = 22;
inline constexpr std::size_t kTimeMark = 8183;
inline constexpr std::uint8_t kTimeMarkValue = 0x88;
inline constexpr std::size_t kSealedChecksum = 8190;  // sealed CRC of bytes 0 ... 8189

// The antenna table at EEP_ANT_OFFSET: marker, CRC of the entries, n entries of E bytes.
inline constexpr std::uint16_t kAntennaMarker = 0xABCD;
inline constexpr std::size_t kAntennaCrc = 2;
inline constexpr std::size_t kAntennaEntries = 4;
}  // namespace Eeprom

// Antenna entry: field offsets.
namespace AntennaEntry {
inline constexpr std::size_t dwLNBFreq = 0;
inline constexpr std::size_t wPosition = 4;
inline constexpr std::size_t wMovement = 6;
inline constexpr std::size_t ucSatelliteId = 8;
inline constexpr std::size_t ucOtherSetting = 9;
inline constexpr std::size_t ucMotorControl = 10;
inline constexpr std::size_t ucDiseqcCmd = 11;
inline constexpr std::size_t szLNBName = 12;  // 16 bytes as held
inline constexpr std::size_t ucLNBVolt = 28;  // 32-byte entries only
}  // namespace AntennaEntry

// The symbol-rate group at S: field offsets from its start. The upgrade group follows it where the
// variant has one; the PID group comes after that (or at kUpgrade when there is no upgrade group).
namespace SymbolRateGroup {
inline constexpr std::size_t nSymbolRate = 0;
inline constexpr std::size_t nAddSymbolRate = 4;  // four more rates, 4 bytes each
inline constexpr std::size_t nAntennaId = 20;  // then nPolarization, nFEC, nNetworkSearch, nAutoSkip, nLNBPower
inline constexpr std::size_t kUpgrade = 26;  // where the upgrade group begins
}  // namespace SymbolRateGroup

// The upgrade group at S + SymbolRateGroup::kUpgrade: field offsets from its start.
namespace UpgradeGroup {
inline constexpr std::size_t nUpgAntennaId = 0;
inline constexpr std::size_t nUpgFrequency = 2;
inline constexpr std::size_t nUpgSymbolRate = 6;
inline constexpr std::size_t nUpgPolarization = 10;
inline constexpr std::size_t nUpgFEC = 11;
inline constexpr std::size_t nUpgLNBPower = 12;
inline constexpr std::size_t kSize = 14;  // to the PID group, where the reader takes it
}  // namespace UpgradeGroup

// The PID group at P: field offsets from its start.
namespace PidGroup {
inline constexpr std::size_t wVideoPID = 0;
inline constexpr std::size_t wAudioPID = 2;
inline constexpr std::size_t wPCRPID = 4;
inline constexpr std::size_t wFakeServiceId = 6;
}  // namespace PidGroup

// What the menu variant changes, one row of the menu variant table (MenuLayout.cpp). A code above 6
// lays out like variant 3. Every rule that differs between menu variants is a field here.
struct TMenuLayout {
    std::uint8_t variant = 3;  // effective variant, 0 ... 6
    std::size_t S = 48;        // the symbol-rate group the builder writes
    std::size_t P = 88;        // the PID group the builder writes
    std::size_t L = 92;        // bytes under crc16
    std::size_t E = 28;        // antenna entry size
    // Where the reader of an uploaded image takes the symbol-rate and PID groups: not always where
    // the builder puts them (menu variant 4 reads the symbol rates at 60, variant 6 the PIDs at 88).
    std::size_t readSymbolRateAt = 48;
    std::size_t readPidAt = 88;
    bool fixedVideoOutput = false;  // 0xFF at 16 and 8146
    bool reducedInfobox = false;    // byte 20 is 0 or 1
    bool hasUHF = true;             // bytes 32 ... 35 and 8154 ... 8156
    bool hasUpgrade = true;         // S + 26 ... S + 38
    bool hasLNBVolt = false;        // antenna entry byte 28
};

TMenuLayout MenuLayout(std::uint8_t pMenuType);

// Antenna entries in the table: 32 when LastAntenna is 16 or more, else 16.
std::size_t AntennaCount(int lastAntenna);

}  // namespace cv3
