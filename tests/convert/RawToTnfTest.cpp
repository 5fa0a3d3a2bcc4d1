/*
 * Checks the way back from receiver images to a channel list stage by stage: menu settings,
 * antennas, services, the split of an upload file, and last the conversion of whole files. The
 * early stages fill a PlainImage or PlainFlash with plain values and hand its Uploaded() form to
 * the reader under test. Where the builder and the reader agree, the builder supplies the image;
 * where they differ, values are put at fixed offsets, so that the reader's own rules are tested.
 */
#include "convert/RawToTnf.h"

#include "support/ImageTestModels.h"
#include "image/ImageRecords.h"
#include "image/MenuConfigImage.h"
#include "image/MenuLayout.h"
#include "support/RawTestImages.h"
#include "support/RecordingMessageSink.h"
#include "support/TestSupport.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv3 {
namespace {

using test::PlainFlash;
using test::PlainImage;

// The settings start zeroed, so a field that the reader does not set for this menu variant comes
// back as 0.
TMenuConfigItem ReadMenu(const PlainImage& eeprom, std::uint8_t menuType) {
    TMenuConfigItem menu{};
    MakeMenuConfigItem(eeprom.Uploaded(), menuType, menu);
    return menu;
}

TEST(RawToTnfMenu, BuilderValuesComeBackAsEachMenuVariantReadsThem) {
    const auto model = test::MenuModel();
    const TMenuConfigItem& in = model->menu;
    for (std::uint8_t variant : {0, 1, 2, 3, 4, 5, 6, 9}) {
        SCOPED_TRACE(int(variant));
        // The image starts empty because its bytes are replaced as a whole by what the builder
        // returns.
        PlainImage eeprom(0, 0);
        eeprom.bytes = MakeMenuConfigRawData(in, model->antennas, variant, SetupDefineValue(1), 31);
        const TMenuConfigItem out = ReadMenu(eeprom, variant);
        const TMenuLayout layout = MenuLayout(variant);

        EXPECT_EQ(out.wMenuDataVersion, 1);
        EXPECT_EQ(out.nMenuLang, in.nMenuLang);
        EXPECT_EQ(out.nSubtitleLang, in.nSubtitleLang);
        EXPECT_EQ(out.nTimeOffset, in.nTimeOffset);
        EXPECT_EQ(out.nTimerIndex, in.nTimerIndex);
        EXPECT_EQ(out.nVideoOutput, layout.fixedVideoOutput ? 0xFF : in.nVideoOutput);
        // Only four bits of the audio output are stored, in the high half of a byte it shares, so
        // a larger value loses its upper bits.
        EXPECT_EQ(out.nAudioOutput, in.nAudioOutput & 0x0F);
        EXPECT_EQ(out.nScreenMode, in.nScreenMode);
        EXPECT_EQ(out.nDisplayFormat, in.nDisplayFormat);
        // The reduced form keeps only whether the type is zero; the 1 expected here relies on the
        // test model having a type other than 0.
        EXPECT_EQ(out.nInfoboxType, layout.reducedInfobox ? 1 : in.nInfoboxType);
        EXPECT_EQ(out.nInfoboxTime, in.nInfoboxTime);
        EXPECT_EQ(out.nUserDay, in.nUserDay);
        EXPECT_EQ(out.nUHFChannel, layout.hasUHF ? in.nUHFChannel : 0);
        EXPECT_EQ(out.nUHFPAL, layout.hasUHF ? in.nUHFPAL : 0);
        // The image keeps the low byte of the offset and the reader extends its sign: a byte of
        // 0xF6 gives -10, and an offset of 300 would come back as 44.
        EXPECT_EQ(out.nUHFOffset, layout.hasUHF ? static_cast<std::int8_t>(in.nUHFOffset) : 0);
        EXPECT_EQ(out.nCensorShip, in.nCensorShip);
        EXPECT_EQ(out.nPINCode, in.nPINCode);
        EXPECT_EQ(out.nAutoScanMode, in.nAutoScanMode);
        EXPECT_EQ(out.nFrequency, in.nFrequency);
        // This leaves out the PIDs as well as the symbol rates, since for this variant the reader
        // takes both from places of its own.
        if (layout.variant == 4) continue;  // the reader's own offset; see ReaderOffsets
        EXPECT_EQ(out.nSymbolRate, in.nSymbolRate);
        EXPECT_EQ(out.nAddSymbolRate, in.nAddSymbolRate);
        EXPECT_EQ(out.nLNBPower, in.nLNBPower);
        EXPECT_EQ(out.nUpgAntennaId, layout.hasUpgrade ? in.nUpgAntennaId : 0);
        EXPECT_EQ(out.nUpgSymbolRate, layout.hasUpgrade ? in.nUpgSymbolRate : 0u);
        EXPECT_EQ(out.nUpgLNBPower, layout.hasUpgrade ? in.nUpgLNBPower : 0);
        // Menu variant 6 keeps its PIDs 12 bytes behind where the reader looks.
        EXPECT_EQ(out.wVideoPID, layout.variant == 6 ? 0 : in.wVideoPID);
        EXPECT_EQ(out.wFakeServiceId, layout.variant == 6 ? 0 : in.wFakeServiceId);
    }
}

TEST(RawToTnfMenu, ReaderOffsets) {
    // `symbolRate` and `pids` are byte offsets into the EEPROM image at which the reader looks.
    // They are written as numbers, without the builder or the layout tables, so a shift in the
    // reader shows up here.
    const struct {
        std::uint8_t variant;
        std::size_t symbolRate, pids;
        bool upgrade;
    } cases[] = {{0, 48, 88, true}, {2, 48, 74, false}, {4, 60, 100, true},
                 {5, 48, 74, false}, {6, 48, 88, true}, {9, 48, 88, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.variant));
        PlainImage eeprom(kEepromImageSize, 0);
        eeprom.DWord(c.symbolRate, 27500000);
        // The upgrade frequency follows the symbol rate by 28 bytes. In variants 2 and 5 the PIDs
        // start at 74, so this value at 76 to 79 covers the second and third PID word; the first
        // at 74 and the fourth at 80 stay clear of it, and those are the two checked.
        eeprom.DWord(c.symbolRate + 28, 0x12345678);  // nUpgFrequency where there is one
        eeprom.Word(c.pids, 0x0222);
        eeprom.Word(c.pids + 6, 0x0333);
        const TMenuConfigItem m = ReadMenu(eeprom, c.variant);
        EXPECT_EQ(m.nSymbolRate, 27500000);
        EXPECT_EQ(m.nUpgFrequency, c.upgrade ? 0x12345678u : 0u);
        EXPECT_EQ(m.wVideoPID, 0x0222);
        EXPECT_EQ(m.wFakeServiceId, 0x0333);
    }
}

// The result is hours times 100 plus minutes, with the division rounding toward zero so that both
// parts keep the sign: 330 minutes are 5 h 30, stored as 530, and -90 are -1 h -30, stored as
// -130. Rounding down would make the hours of -90 come out as -2.
TEST(RawToTnfMenu, TimeOffsetMinutesBecomeHoursAndMinutes) {
    const std::pair<std::int16_t, std::int32_t> cases[] = {{-90, -130}, {330, 530}, {0, 0},
                                                           {-1, -1},    {59, 59},   {-600, -1000}};
    for (const auto& [minutes, stored] : cases) {
        PlainImage eeprom(kEepromImageSize, 0);
        // A negative offset is stored in two's complement, -90 as 0xFFA6, so the reader has to
        // take the word as signed.
        eeprom.Word(Eeprom::kTime, static_cast<std::uint16_t>(minutes));
        EXPECT_EQ(ReadMenu(eeprom, 3).nTimeOffset, stored) << minutes;
    }
}

// Four codes stand for a pair of screen mode and display format. With another code, the code
// itself becomes the mode and the format comes from its own byte, set to 0x77 here: 0x12 gives
// mode 0x12 and format 0x77, while 0x11 gives 1 and 48 and ignores the 0x77.
TEST(RawToTnfMenu, PictureCodeMapsByTheReadersTable) {
    const struct {
        std::uint8_t code, mode, format;
    } cases[] = {{0x00, 0, 0}, {0x01, 0, 1}, {0x10, 1, 32}, {0x11, 1, 48}, {0x02, 2, 0x77}, {0x12, 0x12, 0x77}};
    for (const auto& c : cases) {
        PlainImage eeprom(kEepromImageSize, 0);
        eeprom.Byte(Eeprom::kPicture + 3, c.code);
        eeprom.Byte(Eeprom::nDisplayFormat, 0x77);
        // The audio output is in the high four bits, so 0x50 must read as 5. The next byte set,
        // 0xF6, must read as a signed -10.
        eeprom.Byte(Eeprom::kPicture + 2, 0x50);
        eeprom.Byte(Eeprom::kUHF + 2, 0xF6);
        const TMenuConfigItem m = ReadMenu(eeprom, 3);
        EXPECT_EQ(m.nScreenMode, c.mode) << int(c.code);
        EXPECT_EQ(m.nDisplayFormat, c.format) << int(c.code);
        EXPECT_EQ(m.nAudioOutput, 5);
        EXPECT_EQ(m.nUHFOffset, -10);
    }
}

TEST(RawToTnfAntennas, SlotsAboveLastAntennaAreUnused) {
    const auto model = test::MenuModel();
    for (std::uint8_t menu : {3, 6}) {
        SCOPED_TRACE(int(menu));
        const TDefineValues define = SetupDefineValue(2);
        PlainImage eeprom(0, 0);
        // The image is built with antennas up to slot 31 but read with 15 as the last one. The
        // upper slots therefore do hold data, and the reader must mark them unused because of the
        // limit, not because it finds them empty.
        eeprom.bytes = MakeMenuConfigRawData(model->menu, model->antennas, menu, define, 31);
        TAntennaList antennas{};
        MakeAntennaItem(eeprom.Uploaded(), menu, define, 15, antennas);
        for (int n = 0; n < kAntennaSlots; ++n) {
            const TAntennaItem& in = model->antennas[n];
            const TAntennaItem& out = antennas[n];
            if (n > 15) {
                EXPECT_EQ(out.dwLNBFreq, kUnusedLNBFreq);
                EXPECT_EQ(out.wPosition, 0);
                EXPECT_EQ(out.name(), "");
                continue;
            }
            EXPECT_EQ(out.dwLNBFreq, in.dwLNBFreq);
            EXPECT_EQ(out.wPosition, in.wPosition);
            EXPECT_EQ(out.wMovement, in.wMovement);
            EXPECT_EQ(out.ucSatelliteId, in.ucSatelliteId);
            EXPECT_EQ(out.ucDiseqcCmd, in.ucDiseqcCmd);
            EXPECT_EQ(out.szLNBName, in.szLNBName);  // all 16 bytes
            // Of the two menu variants tried, only 6 brings the voltage back; with 3 it reads as
            // 0.
            EXPECT_EQ(out.ucLNBVolt, menu == 6 ? in.ucLNBVolt : 0);
        }
    }
}

// A flash image with three providers and services of them: TV (provider, flag) pairs, then radio.
PlainFlash ProviderImage(std::uint8_t variant, const char* second) {
    PlainFlash flash(variant);
    const TDefineValues& d = flash.define;
    // `second` decides which provider is the first one called KAJ: index 1 if it is "KAJ" itself,
    // otherwise index 2.
    const char* names[] = {"Other", second, "KAJ"};
    flash.Word(flash.Ctl(d.CTL_PRVLIST_OFFSET), 3);
    for (std::uint32_t p = 0; p < 3; ++p) {
        flash.Name(d.ProviderRecordOffset(p), ProviderRecord::kNameWidth, names[p]);
        // The provider list is a count followed by four-byte flash addresses from offset 4 on, so
        // the entry of provider 2 is at offset 12.
        flash.DWord(flash.Ctl(d.CTL_PRVLIST_OFFSET) + 4 + 4 * p, d.OffsetToFlashAddr(d.ProviderRecordOffset(p)));
    }
    const std::uint32_t tvOwners[] = {1, 0, 1, 2}, radioOwners[] = {1, 0};
    // The slot number runs on across both lists: the TV services take slots 0 to 3 and the radio
    // services 4 and 5.
    std::uint32_t slot = 0;
    for (int list : {0, 1}) {
        const auto owners = list == 0 ? std::span<const std::uint32_t>(tvOwners) : std::span<const std::uint32_t>(radioOwners);
        std::vector<std::uint32_t> entries;
        for (std::uint32_t owner : owners) {
            const std::uint32_t addr = flash.Service(slot++, 1, "S");
            // With the same flag 50 on all six services, a number that the reader gives out itself
            // is easy to tell from one it has kept.
            flash.Word(d.FlashAddrToOffset(addr) + ServiceRecord::wServiceFlag, 50);
            flash.DWord(d.FlashAddrToOffset(addr) + ServiceRecord::pProviderAddr,
                        d.OffsetToFlashAddr(d.ProviderRecordOffset(owner)));
            entries.push_back(addr);
        }
        flash.ServiceList(list, static_cast<std::uint32_t>(entries.size()), entries);
    }
    return flash;
}

// Returns the service flags in the order of the model, TV services first and then radio.
std::vector<int> Flags(const PlainFlash& flash) {
    const auto uploaded = flash.Uploaded();
    const RawImageReader reader(uploaded, flash.define);
    auto model = MakeChannelModel();
    MakeServiceItem(reader, flash.define, *model);
    std::vector<int> flags;
    for (int i = 0; i < model->services.wTVNum + model->services.wRadioNum; ++i)
        flags.push_back(model->services.SVCInfo[i].wServiceFlag);
    return flags;
}

TEST(RawToTnfServices, Variant3NumbersTheServicesOfTheFirstKAJProvider) {
    // Provider 1 is the first KAJ. It owns TV services 0 and 2, which become 1 and 2; TV service 3
    // belongs to the second KAJ and keeps 50. The count starts again for radio, where the first
    // service becomes 1.
    EXPECT_EQ(Flags(ProviderImage(3, "KAJ")), (std::vector<int>{1, 50, 2, 50, 1, 50}));
    // The name is compared with case, so "kaj" does not count and provider 2 is the first match.
    // It owns only TV service 3. In flash variant 0, checked next, nothing is renumbered.
    EXPECT_EQ(Flags(ProviderImage(3, "kaj")), (std::vector<int>{50, 50, 50, 1, 50, 50}));
    EXPECT_EQ(Flags(ProviderImage(0, "KAJ")), (std::vector<int>{50, 50, 50, 50, 50, 50}));
}

TEST(RawToTnfServices, AddressesBecomeIndices) {
    PlainFlash flash = ProviderImage(1, "KAJ");
    const TDefineValues& d = flash.define;
    flash.Word(flash.Ctl(d.CTL_TSLIST_OFFSET), 2);
    flash.Word(flash.Ctl(d.CTL_NETLIST_OFFSET), 1);
    flash.DWord(flash.Ctl(d.CTL_NETLIST_OFFSET) + 4, d.OffsetToFlashAddr(d.NetworkRecordOffset(0)));
    for (std::uint32_t t = 0; t < 2; ++t) {
        // The transport stream list has the same form as the provider list, and both records point
        // at the single network, so their addresses must turn into network index 0.
        flash.DWord(flash.Ctl(d.CTL_TSLIST_OFFSET) + 4 + 4 * t, d.OffsetToFlashAddr(d.TSRecordOffset(t)));
        flash.DWord(d.TSRecordOffset(t) + TSRecord::pNetworkAddr, d.OffsetToFlashAddr(d.NetworkRecordOffset(0)));
    }
    const std::uint32_t second = d.SlotOffset(1);
    flash.DWord(second + ServiceRecord::pTSAddr, d.OffsetToFlashAddr(d.TSRecordOffset(1)));
    // An address that no list holds does not stop the conversion; the service gets index 0.
    flash.DWord(d.SlotOffset(2) + ServiceRecord::pTSAddr, 0x12345678);  // in no list
    // The lists lie one after another, two to a group in this variant, so list 1 of group 1 is
    // number 1 * 2 + 1 = 3. Each begins with a four-byte count, followed by two-byte entries:
    // entry 0 at offset 4 and entry 1 at offset 6.
    flash.DWord(flash.Ctl(d.CTL_FAV_OFFSET) + 3 * FAV_LIST_SIZE, 2);      // group 1, list 1
    flash.Word(flash.Ctl(d.CTL_FAV_OFFSET) + 3 * FAV_LIST_SIZE + 4, 7);
    flash.Word(flash.Ctl(d.CTL_FAV_OFFSET) + 3 * FAV_LIST_SIZE + 6, 9);
    const auto uploaded = flash.Uploaded();
    const RawImageReader reader(uploaded, d);
    auto model = MakeChannelModel();
    MakeServiceItem(reader, d, *model);

    const auto& svc = model->services.SVCInfo;
    EXPECT_EQ(model->services.wTVNum, 4);
    EXPECT_EQ(model->services.wRadioNum, 2);
    EXPECT_EQ(svc[0].pProviderIndex, 1u);
    EXPECT_EQ(svc[3].pProviderIndex, 2u);
    EXPECT_EQ(svc[1].pTSIndex, 1u);
    EXPECT_EQ(svc[2].pTSIndex, 0u);
    EXPECT_EQ(model->transportStreams.wTSNum, 2);
    EXPECT_EQ(model->transportStreams.TSInfo[1].pNetworkIndex, 0u);
    EXPECT_EQ(model->networks.wNetworkNum, 1);
    EXPECT_EQ(model->providers.ProviderInfo[2].szProviderName.str(), "KAJ");
    EXPECT_EQ(model->favorites.wFavNum[1][1], 2);
    EXPECT_EQ(model->favorites.FavIndex[1][1][1], 9);
}

TEST(UploadedImage, FlashStartsWhereTheVariantKeepsIt) {
    for (std::uint8_t variant : {0, 1}) {
        SCOPED_TRACE(int(variant));
        const TDefineValues d = SetupDefineValue(variant);
        std::vector<std::uint8_t> eeprom(kEepromImageSize, 0x12), flash(d.IMAGE_SIZE, 0x34);
        const auto file = MakeUploadedImage(eeprom, flash, d);
        ASSERT_EQ(file.size(), kUploadedImageSize);
        // Variant 1 has the flash right behind the EEPROM image; variant 0 leaves a gap of 65536
        // bytes, which is filled with zeros.
        const std::size_t start = variant == 0 ? 73728 : 8192;
        // The upload file holds the complement of the image bytes: 0x12 becomes 0xED and 0x34
        // becomes 0xCB. Splitting the file does not undo this, so the same values are expected in
        // the parts below.
        EXPECT_EQ(file[0], 0xED);
        EXPECT_EQ(file[start - 1], variant == 0 ? 0x00 : 0xED);
        EXPECT_EQ(file[start], 0xCB);
        EXPECT_EQ(file.back(), 0xCB);

        const UploadedImages images = SplitUploadedImage(file, d);
        EXPECT_EQ(images.missing, 0u);
        EXPECT_EQ(images.eeprom, std::vector<std::uint8_t>(kEepromImageSize, 0xED));
        EXPECT_EQ(images.flash[0], 0xCB);
        EXPECT_EQ(images.flash[d.IMAGE_SIZE - 1], 0xCB);
        // A flash image smaller than the buffer leaves a rest, which must be zero; where the two
        // sizes are equal there is no byte to look at.
        if (d.IMAGE_SIZE < kFlashBufferSize) {
            EXPECT_EQ(images.flash[d.IMAGE_SIZE], 0x00);
        }

        // The file is cut just after the first flash byte. That byte must survive, the next must
        // be zero, and `missing` counts the rest: 401408 - 8192 - 1 = 393215 for variant 1.
        const UploadedImages shortFile = SplitUploadedImage(std::span(file).first(start + 1), d);
        EXPECT_EQ(shortFile.missing, kUploadedImageSize - start - 1);
        EXPECT_EQ(shortFile.flash[0], 0xCB);
        EXPECT_EQ(shortFile.flash[1], 0x00);
    }
}

class RawToTnfFile : public ::testing::Test {
protected:
    test::TempDir dir;
    RecordingMessageSink sink;
    // `scoped` refers to `sink`, so it must be declared after it: members are destroyed in reverse
    // order, and the sink then outlives its use.
    ScopedMessageSink scoped{sink};
};

TEST_F(RawToTnfFile, UnreadableInputIsAnErrorAndWritesNothing) {
    // The second input is a directory, which exists but cannot be read as a file. Both cases must
    // throw an error that names the path, and neither may leave an output file.
    for (const auto& in : {dir / "missing.raw", dir.path()}) {
        try {
            RawToTnf(in, dir / "out.tnf", 3, 1, 1);
            ADD_FAILURE() << "no error for " << in;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(in.string()), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "out.tnf"));
    }
}

TEST_F(RawToTnfFile, ShortInputIsConvertedWithANote) {
    test::WriteBytes(dir / "short.raw", std::vector<std::uint8_t>(100, 0xFF));
    // The last argument 0 selects a receiver with 16 antennas, which is why slot 31 is expected as
    // unused.
    RawToTnf(dir / "short.raw", dir / "out.tnf", 3, 1, 0);
    const std::string tnf = test::ReadText(dir / "out.tnf");
    EXPECT_EQ(tnf.rfind("[CALVORA V3 FILE]\r\n", 0), 0u);
    // The 16 slots beyond the receiver's last antenna are unused.
    EXPECT_NE(tnf.find("\r\n31\t4294967295\t0\t0\t0\t0\t0\t0\t\r\n"), std::string::npos);
    const auto notes = sink.Texts(RecordingMessageSink::Message::Kind::Note);
    // This has to be an ASSERT, because the next line reads the first note. With 100 bytes given,
    // 401408 - 100 = 401308 are missing.
    ASSERT_FALSE(notes.empty());
    EXPECT_NE(notes[0].find("401308 of 401408 bytes are missing"), std::string::npos) << notes[0];
}

}  // namespace
}  // namespace cv3
