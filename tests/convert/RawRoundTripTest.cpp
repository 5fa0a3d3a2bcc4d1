// The round trip a user makes with a receiver: a TNF channel list becomes the receiver's images, the
// receiver hands them back as an upload file, and RawToTnf makes a TNF channel list of that again.
//
// The TNF file written must be the original, changed only where the images cannot carry a field or
// the reader derives one by its own rules. Expected() spells out each of those changes per variant;
// everything else must come back byte for byte.
#include "convert/RawToTnf.h"

#include "image/ImageLayout.h"
#include "image/MenuLayout.h"
#include "channel/TnfReader.h"
#include "image/ReceiverImages.h"
#include "channel/TnfWriter.h"
#include "image/UploadedImage.h"
#include "support/RecordingMessageSink.h"
#include "support/TestSupport.h"
#include "support/UploadFile.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace cv3 {
namespace {

// A name as a record field of `width` bytes gives it back: cut to width - 1 characters (the field
// keeps a terminator), "(Unknown)" when nothing is left.
ShortString AsStored(const ShortString& name, std::size_t width) {
    ShortString stored;
    const std::string_view text = name.view().substr(0, width - 1);
    stored.assign(text.empty() ? std::string_view("(Unknown)") : text);
    return stored;
}

// The services of one list (`type` 0 TV, 1 radio) that the flash image holds, in the order the
// reader returns them. The image takes table entries below its slot limit only. With a second list
// section (flash variants 3, 4, 5), a numbered service needs its own entry before the section and an
// unnumbered one the next free entry of the section; the reader of variants 4 and 5 returns the
// numbered services first, that of variant 3 keeps the table order.
std::vector<DTServiceInfo> ListedServices(const DTServiceTable& table, const TDefineValues& d, std::uint8_t type) {
    std::vector<DTServiceInfo> listed;
    std::uint32_t sectionUsed = 0;
    const std::uint32_t end = std::min<std::uint32_t>(table.wTVNum + table.wRadioNum, d.SlotLimit());
    const std::uint32_t second = d.secondSection;
    for (std::uint32_t i = 0; i < end; ++i) {
        const DTServiceInfo& s = table.SVCInfo[i];
        if (s.ServiceType != type) continue;
        if (second != 0 && s.wServiceFlag != 0) {
            if (listed.size() >= second) continue;
        } else if (second != 0) {
            if (second + sectionUsed >= d.SRV_MAX) continue;
            ++sectionUsed;
        }
        listed.push_back(s);
    }
    if (d.listMode == TServiceListMode::Compacted)
        std::stable_partition(listed.begin(), listed.end(), [](const DTServiceInfo& s) { return s.wServiceFlag != 0; });
    return listed;
}

// The menu settings as the reader finds them in `config`, the EEPROM image built from `in`.
TMenuConfigItem ExpectedMenu(TMenuConfigItem m, std::span<const std::uint8_t> config, std::uint8_t menuType,
                             std::uint8_t flashType) {
    const TMenuLayout layout = MenuLayout(menuType);
    CheckData(m, SetupDefineValue(flashType));  // the conversion adjusts the settings before it builds
    m.wMenuDataVersion = 1;
    m.crc16 = GetWordBE(config, Eeprom::crc16);
    if (layout.fixedVideoOutput) m.nVideoOutput = 0xFF;
    m.nAudioOutput &= 0x0F;  // the tail keeps it in the high four bits of a byte
    // The picture code goes back by the reader's table, which is not the builder's inverse.
    switch (const std::uint8_t code = GetByte(config, Eeprom::kPicture + 3)) {
        case 0x00: m.nScreenMode = 0, m.nDisplayFormat = 0; break;
        case 0x01: m.nScreenMode = 0, m.nDisplayFormat = 1; break;
        case 0x10: m.nScreenMode = 1, m.nDisplayFormat = 32; break;
        case 0x11: m.nScreenMode = 1, m.nDisplayFormat = 48; break;
        default: m.nScreenMode = code; break;
    }
    if (layout.reducedInfobox) m.nInfoboxType = m.nInfoboxType != 0;
    if (layout.hasUHF) {
        m.nUHFOffset = static_cast<std::int8_t>(m.nUHFOffset);  // the tail keeps the low byte
    } else {
        m.nUHFChannel = m.nUHFPAL = 0;
        m.nUHFOffset = 0;
    }
    if (!layout.hasUpgrade) {
        m.nUpgAntennaId = m.nUpgPolarization = m.nUpgFEC = m.nUpgLNBPower = 0;
        m.nUpgFrequency = m.nUpgSymbolRate = 0;
    }
    // Menu variants 4 and 6: the reader takes the symbol-rate group (4) or the PIDs (6) where the
    // builder does not put them, so they carry whatever the image holds there.
    const auto dword = [&](std::size_t pos) { return GetDWordBE(config, pos); };
    if (layout.variant == 4) {
        constexpr std::size_t b = 60;
        m.nSymbolRate = static_cast<std::int32_t>(dword(b));
        for (std::size_t i = 0; i < 4; ++i) m.nAddSymbolRate[i] = static_cast<std::int32_t>(dword(b + 4 + 4 * i));
        std::uint8_t* tuning[] = {&m.nAntennaId, &m.nPolarization, &m.nFEC, &m.nNetworkSearch, &m.nAutoSkip,
                                  &m.nLNBPower, &m.nUpgAntennaId};
        for (std::size_t i = 0; i < std::size(tuning); ++i) *tuning[i] = GetByte(config, b + 20 + i);
        m.nUpgFrequency = dword(b + 28);
        m.nUpgSymbolRate = dword(b + 32);
        m.nUpgPolarization = GetByte(config, b + 36);
        m.nUpgFEC = GetByte(config, b + 37);
        m.nUpgLNBPower = GetByte(config, b + 38);
    }
    if (layout.variant == 4 || layout.variant == 6) {
        const std::size_t p = layout.variant == 4 ? 100 : 88;
        m.wVideoPID = GetWordBE(config, p);
        m.wAudioPID = GetWordBE(config, p + 2);
        m.wPCRPID = GetWordBE(config, p + 4);
        m.wFakeServiceId = GetWordBE(config, p + 6);
    }
    return m;
}

// What RawToTnf makes of the images of `in` for the variants; `config` is the EEPROM image built.
std::unique_ptr<ChannelModel> Expected(const ChannelModel& in, std::span<const std::uint8_t> config,
                                       std::uint8_t menuType, std::uint8_t flashType) {
    const TDefineValues d = SetupDefineValue(flashType);
    auto out = MakeChannelModel();
    out->antennas = in.antennas;
    out->menu = ExpectedMenu(in.menu, config, menuType, flashType);

    // An index the image has no record for points at an address no list holds: index 0.
    const auto index = [](std::uint32_t i, std::uint32_t count) { return i < count ? i : 0; };

    out->providers.wProviderNum = in.providers.wProviderNum;
    for (std::size_t i = 0; i < in.providers.wProviderNum; ++i)
        out->providers.ProviderInfo[i].szProviderName =
            AsStored(in.providers.ProviderInfo[i].szProviderName, ProviderRecord::kNameWidth);
    out->networks.wNetworkNum = in.networks.wNetworkNum;
    for (std::size_t i = 0; i < in.networks.wNetworkNum; ++i)
        out->networks.NetworkInfo[i].szNetworkName =
            AsStored(in.networks.NetworkInfo[i].szNetworkName, NetworkRecord::kNameWidth);
    out->transportStreams = in.transportStreams;
    for (std::size_t i = 0; i < in.transportStreams.wTSNum; ++i) {
        std::uint32_t& network = out->transportStreams.TSInfo[i].pNetworkIndex;
        network = index(network, in.networks.wNetworkNum);
    }
    // Only the lists below FAV_LIST_NUM are in the image.
    for (std::size_t g = 0; g < kFavoriteGroups; ++g)
        for (std::size_t l = 0; l < d.FAV_LIST_NUM; ++l) {
            out->favorites.wFavNum[g][l] = in.favorites.wFavNum[g][l];
            out->favorites.FavIndex[g][l] = in.favorites.FavIndex[g][l];
        }

    // TV services first, then radio.
    std::size_t next = 0;
    for (std::uint8_t type : {0, 1}) {
        const std::vector<DTServiceInfo> listed = ListedServices(in.services, d, type);
        (type == 0 ? out->services.wTVNum : out->services.wRadioNum) = static_cast<std::uint16_t>(listed.size());
        for (DTServiceInfo s : listed) {
            if (!d.hasServiceFlag) s.wServiceFlag = 0;
            s.ServiceKind = d.hasServiceKind ? s.ServiceKind & 0x0F : 0;
            s.pTSIndex = index(s.pTSIndex, in.transportStreams.wTSNum);
            s.pProviderIndex = index(s.pProviderIndex, in.providers.wProviderNum);
            s.szServiceName = AsStored(s.szServiceName, d.SRV_NAME_LEN);
            out->services.SVCInfo[next++] = s;
        }
    }
    // Flash variant 3 numbers the services of the first provider named "KAJ" itself.
    if (flashType == 3) {
        const auto& providers = out->providers.ProviderInfo;
        const auto kaj = std::find_if(providers.begin(), providers.begin() + out->providers.wProviderNum,
                                      [](const DTProviderInfo& p) { return p.szProviderName.view() == "KAJ"; });
        std::uint16_t numbers[2] = {0, 0};
        for (std::size_t i = 0; i < next; ++i) {
            DTServiceInfo& s = out->services.SVCInfo[i];
            if (kaj != providers.begin() + out->providers.wProviderNum &&
                s.pProviderIndex == static_cast<std::uint32_t>(kaj - providers.begin()))
                s.wServiceFlag = ++numbers[i < out->services.wTVNum ? 0 : 1];
        }
    }
    return out;
}

// The first lines in which two TNF texts differ, for a readable failure.
std::string FirstDifferences(const std::string& actual, const std::string& expected) {
    std::istringstream a(actual), e(expected);
    std::string la, le, report;
    int shown = 0;
    for (int line = 1; shown < 5 && (std::getline(a, la) || std::getline(e, le)); ++line) {
        if (!std::getline(e, le)) le = "<end>";
        if (la != le) {
            report += "line " + std::to_string(line) + ":\n  got      " + la + "\n  expected " + le + "\n";
            ++shown;
        }
        la.clear();
    }
    return report;
}

class RawRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(ReadTnfFile(test::ExamplePath(GetParam()), *original).ok()); }

    // Builds the images of `model`, lays them out as an upload file and converts that back.
    void ExpectRoundTrip(const ChannelModel& model) {
        for (const test::RoundTripVariant v : test::kRoundTripVariants) {
            SCOPED_TRACE("menu variant " + std::to_string(v.menu) + ", flash variant " + std::to_string(v.flash));
            const test::UploadFile upload = test::MakeUploadFile(model, v.menu, v.flash, 31);
            const auto file = dir / "upload.raw";
            const auto tnf = dir / "back.tnf";
            test::WriteBytes(file, upload.bytes);
            RawToTnf(file, tnf, v.menu, v.flash, 1);

            const std::vector<std::uint8_t> config = Complement(std::span(upload.bytes).first(kEepromImageSize));
            const auto expected = Expected(model, config, v.menu, v.flash);
            EXPECT_EQ(expected->services.wTVNum, upload.service.wTVNum);
            EXPECT_EQ(expected->services.wRadioNum, upload.service.wRadioNum);
            const std::string got = test::ReadText(tnf);
            const std::string want = SaveDataFile(*expected);
            EXPECT_TRUE(got == want) << FirstDifferences(got, want);

            // And the file reads back as a channel list.
            auto again = MakeChannelModel();
            EXPECT_TRUE(ReadTnfFile(tnf, *again).ok());
            EXPECT_EQ(again->services.wTVNum + again->services.wRadioNum,
                      expected->services.wTVNum + expected->services.wRadioNum);
        }
    }

    test::TempDir dir;
    RecordingMessageSink sink;
    ScopedMessageSink scoped{sink};
    std::unique_ptr<ChannelModel> original = MakeChannelModel();
};

TEST_P(RawRoundTrip, TheExampleComesBackWithOnlyTheVariantsDifferences) { ExpectRoundTrip(*original); }

// Numbered services take their own list entries in flash variants 3, 4 and 5, and flash variant 3
// numbers the services of a provider named "KAJ" itself.
TEST_P(RawRoundTrip, NumberedServicesAndTheKAJProviderComeBackByTheReadersRules) {
    auto model = std::make_unique<ChannelModel>(*original);
    DTServiceTable& table = model->services;
    for (int i = 0; i < table.wTVNum + table.wRadioNum; i += 3)
        table.SVCInfo[static_cast<std::size_t>(i)].wServiceFlag = static_cast<std::uint16_t>(i / 3 + 1);
    model->providers.ProviderInfo[1].szProviderName.assign("KAJ");
    ExpectRoundTrip(*model);
}

INSTANTIATE_TEST_SUITE_P(Examples, RawRoundTrip, ::testing::Values("small.tnf", "large.tnf"));

}  // namespace
}  // namespace cv3
