// The records the raw image reader decodes from an uploaded flash service image.
//
// They mirror the channel model's records (DTServiceInfo, DTTSInfo, ...) field for field, in the
// machine's own byte order, except that they hold receiver addresses where the model holds table
// indices. A value-initialised record is all zero with an empty name: the reader returns that for a
// record it cannot decode. Plain data.
#pragma once

#include "channel/ChannelModel.h"

#include <cstdint>

namespace cv3 {

struct TServiceInfo {
    std::uint16_t wServiceId = 0;
    std::uint16_t wPmtPID = 0;
    std::uint16_t wVideoPID = 0;
    std::uint16_t wAudioPID = 0;
    std::uint16_t wSubtitlePID = 0;
    std::uint16_t wTeletextPID = 0;
    std::uint16_t wPCRPID = 0;
    std::uint8_t ServiceType = 0;  // the receiver's code as stored (0x10 for radio in flash variants 6, 7)
    std::uint8_t ServiceKind = 0;
    bool bParentLock = false;
    bool bExistService = false;
    bool bSkipService = false;
    bool bScrambled = false;
    std::uint8_t ucSubtitleIndex = 0;
    std::uint8_t ucTeletextIndex = 0;
    std::uint16_t wServiceFlag = 0;
    std::uint32_t pTSAddr = 0;
    std::uint32_t pProviderAddr = 0;
    ShortString szServiceName;
};

struct TSATTSInfo {
    std::uint32_t dwFrequency = 0;
    std::uint32_t dwSymbolRate = 0;
    std::uint16_t wPosition = 0;
    std::uint8_t ucPolarization = 0;
    std::uint8_t ucFEC = 0;
};

struct TTSInfo {
    std::uint16_t wOrgNetworkId = 0;
    std::uint16_t wTsId = 0;
    std::uint16_t wAntennaIndex = 0;
    std::uint32_t pNetworkAddr = 0;
    TSATTSInfo SATTSInfo;
    std::uint32_t dwSmatvDiff = 0;
};

struct TNetworkInfo {
    std::uint16_t wNetworkId = 0;
    std::uint16_t reserved = 0;
    ShortString szNetworkName;
};

struct TProviderInfo {
    std::uint8_t NilHeader = 0;  // never filled from the image
    ShortString szProviderName;
};

}  // namespace cv3
