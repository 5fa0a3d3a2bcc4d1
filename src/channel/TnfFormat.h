// What the TNF reader and writer share: the header, the section markers and the field order of the
// menu record. See docs/tnf-format.md for the format as a whole.
#pragma once

#include "channel/ChannelModel.h"

#include <array>
#include <string_view>

namespace cv3::tnf {

inline constexpr std::string_view kHeader = "[CALVORA V3 FILE]";
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr char kFieldSeparator = '\t';
inline constexpr char kEndOfFile = '\x1A';  // Ctrl-Z

enum class Section { None, Antenna, TS, Network, Provider, Favorite, Service, Menu };

struct Marker {
    std::string_view text;
    Section section;
};

// In the order the reader tests them and the writer emits them.
inline constexpr std::array<Marker, 7> kMarkers{{
    {"[ANTENNA]", Section::Antenna},
    {"[TS]", Section::TS},
    {"[NETWORK]", Section::Network},
    {"[PROVIDER]", Section::Provider},
    {"[FAVORITE]", Section::Favorite},
    {"[SERVICE]", Section::Service},
    {"[MENU]", Section::Menu},
}};

constexpr std::string_view MarkerText(Section section) {
    for (const Marker& m : kMarkers)
        if (m.section == section) return m.text;
    return {};
}

inline constexpr std::string_view kTrue = "TRUE";
inline constexpr std::string_view kFalse = "FALSE";
inline constexpr std::string_view kTVType = "V";
inline constexpr std::string_view kRadioType = "A";

// Calls `visit(field)` for the 44 fields of the "[MENU]" record in file order. Works for a const
// and a mutable record alike.
template <typename Menu, typename Visit>
void ForEachMenuField(Menu& m, Visit&& visit) {
    visit(m.nMenuLang);
    visit(m.nMainAudioLang);
    visit(m.n2ndAudioLang);
    visit(m.nSubtitleLang);
    visit(m.nTimeOffset);
    visit(m.nTimerIndex);
    visit(m.nVideoOutput);
    visit(m.nAudioOutput);
    visit(m.nScreenMode);
    visit(m.nDisplayFormat);
    visit(m.nInfoboxType);
    visit(m.nInfoboxTime);
    visit(m.nMenuBackground);
    visit(m.nChangeReservedMode);
    visit(m.nServiceSelectionMethod);
    visit(m.nNetworkIndex);
    visit(m.nFavoriteIndex);
    visit(m.nGenreIndex);
    visit(m.nAlphaIndex);
    visit(m.nUserYear);
    visit(m.nUserMonth);
    visit(m.nUserDay);
    visit(m.nUHFChannel);
    visit(m.nUHFPAL);
    visit(m.nUHFOffset);
    visit(m.nCensorShip);
    visit(m.nPINCode);
    visit(m.nAutoScanMode);
    visit(m.nFrequency);
    visit(m.nSymbolRate);
    for (auto& rate : m.nAddSymbolRate) visit(rate);
    visit(m.nAntennaId);
    visit(m.nPolarization);
    visit(m.nFEC);
    visit(m.nNetworkSearch);
    visit(m.nAutoSkip);
    visit(m.nLNBPower);
    visit(m.wVideoPID);
    visit(m.wAudioPID);
    visit(m.wPCRPID);
    visit(m.wFakeServiceId);
}

inline constexpr int kMenuFieldCount = 44;

// The names of the "[MENU]" record's fields, in ForEachMenuField order.
inline constexpr std::array<std::string_view, kMenuFieldCount> kMenuFieldNames{
    "nMenuLang", "nMainAudioLang", "n2ndAudioLang", "nSubtitleLang", "nTimeOffset", "nTimerIndex",
    "nVideoOutput", "nAudioOutput", "nScreenMode", "nDisplayFormat", "nInfoboxType", "nInfoboxTime",
    "nMenuBackground", "nChangeReservedMode", "nServiceSelectionMethod", "nNetworkIndex", "nFavoriteIndex",
    "nGenreIndex", "nAlphaIndex", "nUserYear", "nUserMonth", "nUserDay", "nUHFChannel", "nUHFPAL",
    "nUHFOffset", "nCensorShip", "nPINCode", "nAutoScanMode", "nFrequency", "nSymbolRate",
    "nAddSymbolRate[0]", "nAddSymbolRate[1]", "nAddSymbolRate[2]", "nAddSymbolRate[3]", "nAntennaId",
    "nPolarization", "nFEC", "nNetworkSearch", "nAutoSkip", "nLNBPower", "wVideoPID", "wAudioPID", "wPCRPID",
    "wFakeServiceId"};

}  // namespace cv3::tnf
