/*
 * Builds channel models in memory for the image tests and runs finished images through the
 * verifier. MenuModel fills the menu and antenna fields with fixed values. ServiceModel appends
 * services through AddService and then fills the two transport streams, providers and networks
 * that the services point to by index. The two checks report a failure without ending the test, so
 * a caller can go through several variants in one run.
 */
#include "support/ImageTestModels.h"

#include "image/DefineValues.h"
#include "image/ImageVerification.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cv3::test {

std::unique_ptr<ChannelModel> MenuModel() {
    auto model = MakeChannelModel();
    TMenuConfigItem& m = model->menu;
    m.nMenuLang = 0x01;
    m.nMainAudioLang = 0x02;
    m.n2ndAudioLang = 0x03;
    m.nSubtitleLang = 0x04;
    m.nTimeOffset = 530;
    // The bytes within such a value differ from one another, so an image that stores them in the
    // wrong order does not match.
    m.nTimerIndex = 0x0A0B0C0D;
    m.nVideoOutput = 0x21;
    m.nAudioOutput = 0x13;
    m.nScreenMode = 1;
    m.nDisplayFormat = 0x30;
    m.nInfoboxType = 5;
    m.nInfoboxTime = 0x41;
    m.nMenuBackground = 0x42;
    m.nChangeReservedMode = 0x43;
    m.nServiceSelectionMethod = 0x44;
    m.nNetworkIndex = 0x45;
    m.nFavoriteIndex = 0x46;
    m.nGenreIndex = 0x47;
    m.nAlphaIndex = 0x48;
    m.nUserYear = 0x49;
    m.nUserMonth = 0x4A;
    m.nUserDay = 0x4B;
    m.nUHFChannel = 0x33;
    m.nUHFPAL = 0x34;
    m.nUHFOffset = 0x1235;
    m.nCensorShip = 0x51;
    m.nPINCode = 0x1234;
    m.nAutoScanMode = 0x01020304;
    m.nFrequency = 0x05060708;
    m.nSymbolRate = 0x11223344;
    // The four elements differ only in their last byte, which shows a swapped or repeated element.
    m.nAddSymbolRate = {0x21000001, 0x21000002, 0x21000003, 0x21000004};
    m.nAntennaId = 0x61;
    m.nPolarization = 0x62;
    m.nFEC = 0x63;
    m.nNetworkSearch = 0x64;
    m.nAutoSkip = 0x65;
    m.nLNBPower = 0x66;
    m.nUpgAntennaId = 0x77;
    m.nUpgFrequency = 0x78797A7B;
    m.nUpgSymbolRate = 0x7C7D7E7F;
    m.nUpgPolarization = 0x71;
    m.nUpgFEC = 0x72;
    m.nUpgLNBPower = 0x73;
    m.wVideoPID = 0x0ABC;
    m.wAudioPID = 0x0ABD;
    m.wPCRPID = 0x0ABE;
    m.wFakeServiceId = 0x0ABF;
    for (int i = 0; i < kAntennaSlots; ++i) {
        TAntennaItem& a = model->antennas[i];
        // Most antenna values carry the slot number, so an entry written to the wrong slot is
        // noticed. Slot 3 gets 0xCA000003, 0x103, 0x203, 3, "LNB 3" and 0x93.
        a.dwLNBFreq = 0xCA000000u + static_cast<std::uint32_t>(i);
        a.wPosition = static_cast<std::uint16_t>(0x100 + i);
        a.wMovement = static_cast<std::uint16_t>(0x200 + i);
        a.ucSatelliteId = static_cast<std::uint8_t>(i);
        a.ucOtherSetting = 0x81;
        a.ucMotorControl = 0x82;
        a.ucDiseqcCmd = 0x83;
        std::snprintf(a.szLNBName.data(), a.szLNBName.size(), "LNB %d", i);
        // The sum fits in a byte up to slot 111; from slot 112 on the cast would wrap around to 0.
        a.ucLNBVolt = static_cast<std::uint8_t>(0x90 + i);
    }
    return model;
}

DTServiceInfo& AddService(ChannelModel& model, bool radio, std::uint16_t serviceFlag, const std::string& name) {
    DTServiceTable& t = model.services;
    // TV and radio services share one array in the order they are added, and the sum of both
    // counters is the next free entry: after two TV services and one radio service it is entry 3.
    // It must be taken before the counter goes up. The caller keeps the total within the table.
    DTServiceInfo& s = t.SVCInfo[t.wTVNum + t.wRadioNum];
    (radio ? t.wRadioNum : t.wTVNum)++;
    s.ServiceType = radio ? 1 : 0;
    s.wServiceFlag = serviceFlag;
    s.szServiceName.assign(name);
    // The reference points into the model's own table, so it must not be used after the model is
    // gone.
    return s;
}

std::unique_ptr<ChannelModel> ServiceModel(int count) {
    auto model = MakeChannelModel();
    for (int i = 0; i < count; ++i) {
        // The remainders mix the properties in a repeatable way. Service 5 is a radio service (5 %
        // 3 is 2) with flag 0, id 1005, PMT PID 0x105 and index 1 for both stream and provider.
        // With a count of 7, services 2 and 5 are radio and the other five TV.
        DTServiceInfo& s = AddService(*model, i % 3 == 2, static_cast<std::uint16_t>(i % 5),
                                      "Service " + std::to_string(i));
        s.wServiceId = static_cast<std::uint16_t>(1000 + i);
        // These run from 0x100 to 0x13F and then repeat, so they stay clear of the video and audio
        // PIDs at 0x200 and 0x201.
        s.wPmtPID = static_cast<std::uint16_t>(0x100 + i % 64);
        s.wVideoPID = 0x200;
        s.wAudioPID = 0x201;
        s.wPCRPID = 0x200;
        s.ServiceKind = static_cast<std::uint8_t>(i % 3);
        s.bScrambled = i % 7 == 0;
        // Both indexes are 0 or 1 and refer to the entries filled in below; a larger divisor would
        // need more entries and higher counts there.
        s.pTSIndex = static_cast<std::uint32_t>(i % 2);
        s.pProviderIndex = static_cast<std::uint32_t>(i % 2);
    }
    model->transportStreams.wTSNum = 2;
    model->providers.wProviderNum = 2;
    model->networks.wNetworkNum = 2;
    for (int i = 0; i < 2; ++i) {
        DTTSInfo& ts = model->transportStreams.TSInfo[i];
        ts.wOrgNetworkId = 1;
        ts.wTsId = static_cast<std::uint16_t>(10 + i);
        // This is the position in the network table, counted from 0, whereas the wNetworkId set
        // below starts at 1: stream 1 points to entry 1, whose id is 2.
        ts.pNetworkIndex = static_cast<std::uint32_t>(i);
        ts.SATTSInfo.dwFrequency = 11000000u + 1000u * static_cast<std::uint32_t>(i);
        ts.SATTSInfo.dwSymbolRate = 27500;
        model->providers.ProviderInfo[i].szProviderName.assign("Provider " + std::to_string(i));
        model->networks.NetworkInfo[i].wNetworkId = static_cast<std::uint16_t>(i + 1);
        model->networks.NetworkInfo[i].szNetworkName.assign("Network " + std::to_string(i));
    }
    return model;
}

void ExpectValidMenuImage(std::span<const std::uint8_t> image, std::uint8_t menu, std::uint8_t flash,
                          int lastAntenna) {
    const TImageReport report = VerifyMenuConfigImage(image, menu, SetupDefineValue(flash), lastAntenna);
    // The braces turn the bytes into int; a std::uint8_t would be printed as a character.
    EXPECT_TRUE(report.ok()) << "menu " << int{menu} << ", flash " << int{flash} << ":\n" << report.Describe();
}

void ExpectValidServiceImage(std::span<const std::uint8_t> image, std::uint8_t flash) {
    const TImageReport report = VerifyServiceConfigImage(image, SetupDefineValue(flash));
    EXPECT_TRUE(report.ok()) << "flash " << int{flash} << ":\n" << report.Describe();
}

}  // namespace cv3::test
