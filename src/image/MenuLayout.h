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

// What the menu variant changes. A code above 6 lays out like variant 3.
struct TMenuLayout {
    std::uint8_t variant = 3;  // effective variant, 0 ... 6
    std::size_t S = 48;        // nSymbolRate
    std::size_t P = 88;        // wVideoPID, wAudioPID, wPCRPID, wFakeServiceId
    std::size_t L = 92;        // bytes under crc16
    std::size_t E = 28;        // antenna entry size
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
