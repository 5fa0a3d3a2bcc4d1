/*
 * Tests MakeServiceConfigRawData, which turns the channel tables into the service image: blocks of
 * service records, an etc block with transport streams, providers and networks, and a ctl block
 * with address lists, favourites and flag codes, stored twice. BuildImages runs the builder while
 * a recording sink collects its messages, applies the shared validity check and returns a Built,
 * whose helpers turn slot and entry numbers into positions. The tests cover which services get a
 * slot, where the lists point, and what each record holds byte by byte. Two limits decide what is
 * left out: the slots of the layout and the room in the list sections.
 */
#include "image/ServiceConfigImage.h"

#include "support/ImageTestModels.h"
#include "support/RecordingMessageSink.h"
#include "image/ImageLayout.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cv3 {
namespace {

using Image = std::vector<std::uint8_t>;
using Kind = RecordingMessageSink::Message::Kind;

// Keeps the result together with the defines it was built from, since no position in the image can
// be computed without them.
struct Built {
    TServiceImageResult result;
    TDefineValues d;
    std::vector<std::string> warnings;

    const Image& image() const { return result.image; }
    // Selects the first of the two ctl blocks.
    std::size_t ctl(std::size_t offset) const { return d.CTL_BLK_OFFSET + offset; }
    // A list is a four-byte count followed by four-byte flash addresses. In variant 0 entry 2
    // stands at 0x30000 + 1220 + 4 + 8.
    std::uint32_t TVEntry(std::uint32_t e) const { return GetDWordBE(image(), ctl(d.CTL_TVLIST_OFFSET) + 4 + 4 * e); }
    std::uint32_t RadioEntry(std::uint32_t e) const {
        return GetDWordBE(image(), ctl(d.CTL_RADIOLIST_OFFSET) + 4 + 4 * e);
    }
    // Returns the flash address of a slot, which is what list entries hold. To read the record
    // from the image, use d.SlotOffset without the base.
    std::uint32_t Slot(std::uint32_t s) const { return d.FLASH_BASE + d.SlotOffset(s); }
    // The flag record starts 20 bytes into the ctl block.
    std::size_t Flag(std::size_t offset) const { return ctl(20) + offset; }
};

Built BuildImages(const ChannelModel& model, int flash) {
    RecordingMessageSink sink;
    // Sends messages to the local sink until the function returns. The warnings are copied into
    // the result because the sink ends here too.
    ScopedMessageSink guard(sink);
    Built b{MakeServiceConfigRawData(model, SetupDefineValue(static_cast<std::uint8_t>(flash))),
            SetupDefineValue(static_cast<std::uint8_t>(flash)), {}};
    b.warnings = sink.Texts(Kind::Warning);
    EXPECT_EQ(b.image().size(), b.d.IMAGE_SIZE);
    test::ExpectValidServiceImage(b.image(), static_cast<std::uint8_t>(flash));
    return b;
}

// Tests the half-open range from...to, so an empty range counts as true.
bool AllAre(const Image& image, std::size_t from, std::size_t to, std::uint8_t value) {
    return std::all_of(image.begin() + from, image.begin() + to, [&](std::uint8_t b) { return b == value; });
}

// 200 stands for codes beyond the known variants.
const int kFlashVariants[] = {0, 1, 2, 3, 4, 5, 6, 7, 200};

TEST(ImageServiceConfig, EmptyTablesGiveACompleteImageInEveryVariant) {
    const auto model = MakeChannelModel();
    for (const int flash : kFlashVariants) {
        SCOPED_TRACE("flash variant " + std::to_string(flash));
        const Built b = BuildImages(*model, flash);
        const Image& image = b.image();
        EXPECT_TRUE(b.warnings.empty());
        // The upper bound is inclusive because the etc block comes straight after the service
        // blocks. The last two bytes of each block hold the end mark and are checked separately.
        for (std::uint32_t blk = 0; blk <= b.d.SRV_BLK_NUM; ++blk) {  // service blocks and etc block
            EXPECT_TRUE(AllAre(image, blk * 0x10000, blk * 0x10000 + 0xFFFE, 0xFF));
        }
        // In the two-block layout the fourth of these is the end of the first ctl block; in the
        // three-block layout it is the end of the etc block.
        for (std::size_t end : {0xFFFE, 0x1FFFE, 0x2FFFE, 0x3FFFE}) EXPECT_EQ(GetWordBE(image, end), 0xA5A5);
        // The ctl block: zero up to 43218 but for checksums and the flag and descriptor records.
        const auto& f = b.d.flagRecord;
        // The value 1 marks a block that still has free slots; a full one has 2.
        for (std::uint32_t blk = 0; blk < b.d.SRV_BLK_NUM; ++blk) EXPECT_EQ(image[b.Flag(blk)], 1);
        EXPECT_TRUE(AllAre(image, b.Flag(f.blocks), b.Flag(f.size), 0x55));
        EXPECT_TRUE(AllAre(image, b.ctl(b.d.CTL_TVLIST_OFFSET), b.ctl(43218), 0x00));
        EXPECT_TRUE(AllAre(image, b.ctl(43218), b.ctl(0xFFFE), 0xFF));
        // The three-block layout leaves the fill at the end of the ctl block where the two-block
        // layout writes the end mark.
        EXPECT_EQ(GetWordBE(image, b.ctl(0xFFFE)), b.d.threeBlock ? 0xFFFF : 0xA5A5);
        // This checksum covers the TV and radio lists, hence twice the list size. The CRC of zeros
        // is 0, so the stored value is 0x5A5A.
        EXPECT_EQ(GetWordBE(image, b.ctl(4)), static_cast<std::uint16_t>(Crc16(Image(2 * b.d.SRV_LIST_SIZE, 0)) + 0x5A5A));
        // The second ctl block must equal the first over its full length, up to the end of the
        // image.
        EXPECT_TRUE(std::equal(image.begin() + b.ctl(0), image.begin() + b.ctl(0x10000), image.begin() + b.ctl(0x10000)));
    }
}

TEST(ImageServiceConfig, BlockFullMarksOnlyCompletelyFilledBlocks) {
    struct Case {
        int flash, services;
        std::vector<std::uint8_t> blkFull;
    };
    // Pairs around the boundary: in variant 0, 1364 services leave one slot of block 0 free, and
    // one more turns its byte to 2. In variant 6, 3780 services fill all three blocks.
    const Case cases[] = {
        {0, 1364, {1, 1}}, {0, 1365, {2, 1}}, {2, 1091, {1, 1}}, {2, 1092, {2, 1}},
        {1, 1365, {2, 1, 1}}, {1, 2730, {2, 2, 1}}, {6, 3780, {2, 2, 2}}, {7, 1260, {2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flash " + std::to_string(c.flash) + ", services " + std::to_string(c.services));
        auto model = MakeChannelModel();
        for (int i = 0; i < c.services; ++i) test::AddService(*model, false, 1);
        const Built b = BuildImages(*model, c.flash);
        EXPECT_EQ(Image(b.image().begin() + b.Flag(0), b.image().begin() + b.Flag(c.blkFull.size())), c.blkFull);
        // The code of the last slot in use is 10, of the next one 01.
        const auto record = std::span(b.image()).subspan(b.Flag(0), b.d.flagRecord.size);
        const std::uint32_t last = static_cast<std::uint32_t>(c.services) - 1;
        // Row and item come from the slot number. With 1365 services in variant 0 the last slot is
        // 1364, item 1364 of row 0, and the next free one is item 0 of row 1.
        EXPECT_EQ(GetFlagCode(record, b.d.flagRecord.Row(last / b.d.SRV_PER_BLK), last % b.d.SRV_PER_BLK), kFlagUsed);
        // 3780 services fill every slot of variant 6, so there is no next code to look at.
        if (c.services < 3780) {
            const std::uint32_t next = last + 1;
            EXPECT_EQ(GetFlagCode(record, b.d.flagRecord.Row(next / b.d.SRV_PER_BLK), next % b.d.SRV_PER_BLK),
                      kFlagFree);
        }
    }
}

TEST(ImageServiceConfig, EntriesBeyondTheLimitAreLeftOutWithOneWarning) {
    struct Case {
        int flash, services;
        std::uint16_t written;
        bool warned;
    };
    // In variant 0 the maximum of 2000 cuts the table. In variant 6 the slots do it: 4000 would be
    // allowed, but 3 * 1260 = 3780 is all that fits.
    const Case cases[] = {
        {0, 2000, 2000, false}, {0, 2001, 2000, true}, {1, 4000, 4000, false},
        {6, 3780, 3780, false}, {6, 3781, 3780, true}, {6, 4000, 3780, true}, {7, 3701, 3700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flash " + std::to_string(c.flash) + ", services " + std::to_string(c.services));
        auto model = MakeChannelModel();
        // TV and radio alternate, which shows that the limit applies to both kinds together.
        for (int i = 0; i < c.services; ++i) test::AddService(*model, i % 2 == 1, 1, "s" + std::to_string(i));
        const Built b = BuildImages(*model, c.flash);
        EXPECT_EQ(b.result.wTVNum + b.result.wRadioNum, c.written);
        EXPECT_EQ(b.result.servicesExcluded, c.warned);
        // One warning in total, however many services are dropped: 3781 and 4000 services give the
        // same text once.
        EXPECT_EQ(b.warnings, c.warned ? std::vector<std::string>{kServicesOverWarning} : std::vector<std::string>{});
        // The counts at the head of the lists must be those of the written services, not those of
        // the model.
        EXPECT_EQ(GetDWordBE(b.image(), b.ctl(b.d.CTL_TVLIST_OFFSET)), b.result.wTVNum);
        EXPECT_EQ(GetDWordBE(b.image(), b.ctl(b.d.CTL_RADIOLIST_OFFSET)), b.result.wRadioNum);
        // The model keeps its counts; the caller decides whether to lower them.
        EXPECT_EQ(model->services.wTVNum + model->services.wRadioNum, c.services);
    }
}

TEST(ImageServiceConfig, TVServicesTakeTheFirstSlotsThenRadioInTableOrder) {
    auto model = MakeChannelModel();
    const bool radio[] = {true, false, true, false, false, true};
    // The id is the table position, so reading it back from a slot tells which service went there.
    for (int i = 0; i < 6; ++i) test::AddService(*model, radio[i], 1).wServiceId = static_cast<std::uint16_t>(i);
    const Built b = BuildImages(*model, 0);
    // TV services 1, 3 and 4 come first, then radio services 0, 2 and 5; within a kind the table
    // order is kept.
    const std::uint16_t slotIds[] = {1, 3, 4, 0, 2, 5};
    for (std::uint32_t s = 0; s < 6; ++s) EXPECT_EQ(GetWordBE(b.image(), b.d.SlotOffset(s)), slotIds[s]) << s;
    EXPECT_EQ(b.result.wTVNum, 3);
    EXPECT_EQ(b.result.wRadioNum, 3);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(b.TVEntry(k), b.Slot(k));
        EXPECT_EQ(b.RadioEntry(k), b.Slot(3 + k));
    }
    // Entries behind the last service stay zero.
    EXPECT_EQ(b.TVEntry(3), 0u);
    EXPECT_EQ(b.RadioEntry(3), 0u);
}

TEST(ImageServiceConfig, AServiceOfAnUnknownTypeIsLeftOutWithANoteAndTheListsFollowWhatWasWritten) {
    auto model = MakeChannelModel();
    test::AddService(*model, false, 1).wServiceId = 1;
    // A type that is neither TV nor radio. It takes no slot, so the radio service after it moves
    // up to slot 1.
    test::AddService(*model, false, 1).ServiceType = 2;
    test::AddService(*model, true, 1).wServiceId = 3;
    // Calls the builder directly because BuildImages hands back warnings and not the notes needed
    // here.
    RecordingMessageSink sink;
    ScopedMessageSink guard(sink);
    const TDefineValues d = SetupDefineValue(0);
    const TServiceImageResult r = MakeServiceConfigRawData(*model, d);
    test::ExpectValidServiceImage(r.image, 0);
    EXPECT_EQ(r.wTVNum, 1);
    EXPECT_EQ(r.wRadioNum, 1);
    // This flag tells of services dropped for lack of room; an unknown type does not set it.
    EXPECT_FALSE(r.servicesExcluded);
    EXPECT_EQ(sink.Texts(Kind::Note).size(), 1u);
    EXPECT_TRUE(sink.Texts(Kind::Warning).empty());
    EXPECT_EQ(GetWordBE(r.image, d.SlotOffset(1)), 3);
    EXPECT_TRUE(AllAre(r.image, d.SlotOffset(2), d.SlotOffset(3), 0xFF));
    // Two slots in use, so two codes of 10 in row 0.
    EXPECT_EQ(r.image[d.CTL_BLK_OFFSET + 20 + d.flagRecord.Row(0)], 0xA5);
}

TEST(ImageServiceConfig, SecondListSectionsHoldTheServicesWithFlagZero) {
    struct Case {
        int flash;
        std::vector<std::uint32_t> entries;  // TV list entries of services with flags 7, 0, 5, 0
    };
    // Services with a non-zero flag keep the entry of their slot, so slot 2 is entry 2 and not 1.
    // Those with flag 0 are numbered from the start of the second section: 100 and 101, or 999 and
    // 1000 in variant 3. Variant 0 has no second section and lists the slots in order.
    const Case cases[] = {{4, {0, 100, 2, 101}}, {5, {0, 100, 2, 101}}, {3, {0, 999, 2, 1000}}, {0, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("flash " + std::to_string(c.flash));
        auto model = MakeChannelModel();
        for (const std::uint16_t flag : {7, 0, 5, 0}) test::AddService(*model, false, flag);
        test::AddService(*model, true, 0);  // the radio list counts its own section from its start
        const Built b = BuildImages(*model, c.flash);
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(b.TVEntry(c.entries[k]), b.Slot(k)) << k;
        // Where there are two sections, the entries skipped in the first one must be zero.
        if (c.entries[1] != 1) {
            EXPECT_EQ(b.TVEntry(1), 0u);
            EXPECT_EQ(b.TVEntry(3), 0u);
        }
        // In variant 0 secondSection is 0, so this is then the first radio entry.
        EXPECT_EQ(b.RadioEntry(b.d.secondSection), b.Slot(4));
        // Offset 18 of the record holds the service flag in variants 4 and 5. Variant 3 sorts its
        // list by the flag but does not store it.
        EXPECT_EQ(GetWordBE(b.image(), b.d.SlotOffset(0) + 18), b.d.hasServiceFlag ? 7 : 0);
    }
}

TEST(ImageServiceConfig, ServicesWithoutAListEntryAreLeftOut) {
    struct Case {
        int flash;
        int flagged, unflagged;  // TV services with a non-zero flag first, then with flag 0
        std::uint16_t written;
    };
    // In variants 4 and 5 the first section has 100 entries and the second 2000 - 100 = 1900; in
    // variant 3 they have 999 and 1001. With 101 flagged and 5 unflagged services one flagged
    // service is dropped, though the second section has plenty of room, and 105 remain.
    const Case cases[] = {
        {4, 100, 0, 100},    {4, 101, 0, 100},   {4, 101, 5, 105},  {4, 0, 1900, 1900},
        {4, 0, 1901, 1900},  {5, 150, 1849, 1949}, {3, 999, 0, 999}, {3, 1000, 0, 999},
        {3, 0, 1001, 1001},  {3, 0, 1002, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flash " + std::to_string(c.flash) + ": " + std::to_string(c.flagged) + " flagged, " +
                     std::to_string(c.unflagged) + " unflagged");
        auto model = MakeChannelModel();
        for (int i = 0; i < c.flagged; ++i) test::AddService(*model, false, 9);
        for (int i = 0; i < c.unflagged; ++i) test::AddService(*model, false, 0);
        test::AddService(*model, true, 3);  // the radio list is placed all the same
        const Built b = BuildImages(*model, c.flash);
        // The expected loss follows from the counts, so the warning and the exclusion flag are
        // required exactly when a service is missing.
        const bool dropped = c.written < c.flagged + c.unflagged;
        EXPECT_EQ(b.result.wTVNum, c.written);
        EXPECT_EQ(b.result.wRadioNum, 1);
        EXPECT_EQ(b.warnings.size(), dropped ? 1u : 0u);
        EXPECT_EQ(b.result.servicesExcluded, dropped);
        // Every written TV service is in the list exactly once; the radio service follows them.
        std::vector<std::uint32_t> listed;
        // Walks the complete list instead of its first entries, as a gap can lie between the
        // sections. An entry of zero means unused, since flash addresses start at FLASH_BASE.
        for (std::uint32_t e = 0; e < b.d.SRV_MAX; ++e)
            if (b.TVEntry(e) != 0) listed.push_back(b.TVEntry(e));
        std::sort(listed.begin(), listed.end());
        std::vector<std::uint32_t> slots;
        for (std::uint32_t s = 0; s < c.written; ++s) slots.push_back(b.Slot(s));
        std::sort(slots.begin(), slots.end());
        // The sorted lists agree only if no slot is missing and none is listed twice.
        EXPECT_EQ(listed, slots);
        // A dropped TV service must not leave an empty slot: the radio service comes right after
        // the written ones.
        EXPECT_EQ(b.RadioEntry(0), b.Slot(c.written));
    }
}

TEST(ImageServiceConfig, NamesKeepOneCharacterLessThanTheirFieldAndTheStrideKeepsItsFill) {
    struct Case {
        int flash;
        std::size_t width, stride;
    };
    // The name starts at offset 28. In a 48-byte record it reaches the end, 28 + 20 = 48; records
    // of 60 and 52 bytes keep 2 and 4 bytes of fill behind it.
    const Case cases[] = {{0, 20, 48}, {2, 30, 60}, {6, 20, 52}, {1, 20, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE("flash " + std::to_string(c.flash));
        auto model = MakeChannelModel();
        test::AddService(*model, false, 1, std::string(40, 'N'));
        // The longest name that fits uncut, next to one of 40 characters that must be cut.
        test::AddService(*model, false, 1, std::string(c.width - 1, 'M'));
        const Built b = BuildImages(*model, c.flash);
        for (std::uint32_t s = 0; s < 2; ++s) {
            const auto at = b.image().begin() + b.d.SlotOffset(s) + 28;
            EXPECT_EQ(std::string(at, at + static_cast<std::ptrdiff_t>(c.width)),
                      std::string(c.width - 1, s == 0 ? 'N' : 'M') + std::string(1, '\0'));
            EXPECT_TRUE(AllAre(b.image(), b.d.SlotOffset(s) + 28 + c.width, b.d.SlotOffset(s) + c.stride, 0xFF));
        }
    }
}

TEST(ImageServiceConfig, OneServiceAndOneTSLandFieldByFieldAndLeaveTheFillAlone) {
    auto model = MakeChannelModel();
    // The fields get distinct values, so that a swapped or shifted field shows in the byte
    // comparison below.
    DTServiceInfo& s = test::AddService(*model, true, 0x0102, "Radio One");
    s.wServiceId = 0x1111;
    s.wPmtPID = 0x2222;
    s.wVideoPID = 0x3333;
    s.wAudioPID = 0x4444;
    s.wSubtitlePID = 0x5555;  // not carried
    s.wPCRPID = 0x6666;
    s.ServiceKind = 0x1A;
    s.bParentLock = true;
    s.bSkipService = true;
    s.bScrambled = false;
    s.pTSIndex = 0;
    s.pProviderIndex = 0xFFFFFFFFu;  // not validated: the address wraps around 2^32
    DTTSInfo& ts = model->transportStreams.TSInfo[0];
    model->transportStreams.wTSNum = 1;
    // Just the low half of the last number, 0x5678, reaches the record. The fourth value is the
    // network index, which is stored as the flash address of that network's record.
    ts = {0xA1A2, 0xB1B2, 0x0003, 1, {0x00ABCDEF, 0x00006B6C, 0x0102, 0x11, 0x22}, 0x12345678};
    model->networks.wNetworkNum = 2;
    model->networks.NetworkInfo[1] = {0x7788, 0x99AA, {}};
    model->networks.NetworkInfo[1].szNetworkName.assign("A network name that is too long");
    model->providers.wProviderNum = 1;
    model->providers.ProviderInfo[0].szProviderName.assign("Prov");
    model->favorites.wFavNum[1][0] = 2;
    model->favorites.FavIndex[1][0][99] = 0xBEEF;  // beyond the count, written all the same
    model->favorites.FavIndex[1][1][0] = 0xDEAD;   // list 1 exists only in the three-block layout

    struct Case {
        int flash;
        std::uint8_t type, attributes;
        std::uint16_t flag;
    };
    // The type byte is 0x10 instead of 0x01 where the type sits in the high bits. Variants with a
    // service kind put the low four bits of 0x1A above the attributes, turning 0x0E into 0xAE. The
    // flag is stored in variants 4 and 5 alone.
    const Case cases[] = {{0, 0x01, 0x0E, 0}, {5, 0x01, 0x0E, 0x0102}, {4, 0x01, 0xAE, 0x0102},
                          {6, 0x10, 0xAE, 0}, {7, 0x10, 0xAE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("flash " + std::to_string(c.flash));
        const Built b = BuildImages(*model, c.flash);
        const Image& image = b.image();
        const TDefineValues& d = b.d;
        const std::uint32_t etc = d.ETC_BLK_OFFSET;
        const std::vector<std::uint8_t> record(image.begin(), image.begin() + 28);
        // The two words 0x2000 stand where neither a model value nor fill appears; the subtitle
        // PID 0x5555 shows up nowhere. The 0xFF pair before the flag is fill that the builder
        // leaves alone.
        const std::vector<std::uint8_t> expected = {
            0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x20, 0x00, 0x20, 0x00, 0x66, 0x66, c.type,
            c.attributes, 0xFF, 0xFF, static_cast<std::uint8_t>(c.flag >> 8), static_cast<std::uint8_t>(c.flag)};
        EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + 20), expected);
        EXPECT_EQ(GetDWordBE(image, 20), d.FLASH_BASE + etc);
        // Provider index 0xFFFFFFFF acts as -1 and gives the address 20 bytes before the provider
        // table.
        EXPECT_EQ(GetDWordBE(image, 24), d.FLASH_BASE + etc + 28000 - 20);
        EXPECT_EQ(std::string(image.begin() + 28, image.begin() + 38), std::string("Radio One\0", 10));
        EXPECT_TRUE(AllAre(image, d.SlotOffset(1), 0xFFFE, 0xFF));

        const Image tsRecord(image.begin() + etc, image.begin() + etc + 28);
        // Networks follow at 38000 in the etc block, in records of 24 bytes: four bytes of ids and
        // a name of 20.
        const std::uint32_t net1 = d.FLASH_BASE + etc + 38000 + 24;
        const Image tsExpected = {0xA1, 0xA2, 0xB1, 0xB2, 0x00, 0x03, 0xFF, 0xFF,
                                  static_cast<std::uint8_t>(net1 >> 24), static_cast<std::uint8_t>(net1 >> 16),
                                  static_cast<std::uint8_t>(net1 >> 8), static_cast<std::uint8_t>(net1),
                                  0x00, 0xAB, 0xCD, 0xEF, 0x00, 0x00, 0x6B, 0x6C, 0x01, 0x02, 0x11, 0x22,
                                  0x56, 0x78, 0xFF, 0xFF};
        EXPECT_EQ(tsRecord, tsExpected);
        EXPECT_TRUE(AllAre(image, etc + 28, etc + 28000, 0xFF));
        EXPECT_EQ(std::string(image.begin() + etc + 28000, image.begin() + etc + 28020),
                  std::string("Prov") + std::string(16, '\0'));
        EXPECT_TRUE(AllAre(image, etc + 28020, etc + 38000, 0xFF));
        EXPECT_TRUE(AllAre(image, etc + 38000, etc + 38004, 0x00));  // network 0: all zero
        EXPECT_EQ(GetDWordBE(image, etc + 38024), 0x778899AAu);
        EXPECT_EQ(std::string(image.begin() + etc + 38028, image.begin() + etc + 38048),
                  std::string("A network name that") + std::string(1, '\0'));
        EXPECT_TRUE(AllAre(image, etc + 38048, etc + 0xFFFE, 0xFF));

        EXPECT_EQ(GetWordBE(image, b.ctl(d.CTL_TSLIST_OFFSET)), 1);
        EXPECT_EQ(GetDWordBE(image, b.ctl(d.CTL_TSLIST_OFFSET) + 4), d.FLASH_BASE + etc);
        EXPECT_EQ(GetWordBE(image, b.ctl(d.CTL_NETLIST_OFFSET)), 2);
        // Entries start at 4, so 8 is the entry of network 1.
        EXPECT_EQ(GetDWordBE(image, b.ctl(d.CTL_NETLIST_OFFSET) + 8), net1);
        EXPECT_EQ(GetDWordBE(image, b.ctl(d.CTL_PRVLIST_OFFSET) + 4), d.FLASH_BASE + etc + 28000);
        EXPECT_EQ(b.RadioEntry(0), d.FLASH_BASE);
        EXPECT_EQ(GetDWordBE(image, b.ctl(d.CTL_TVLIST_OFFSET)), 0u);

        const std::size_t fav = b.ctl(d.CTL_FAV_OFFSET);
        EXPECT_EQ(GetDWordBE(image, fav + 204), 2u);  // group 1, list 0
        EXPECT_EQ(GetWordBE(image, fav + 204 + 4 + 2 * 99), 0xBEEF);
        // A favourite area is a four-byte count and 100 two-byte indexes, 204 bytes, and the
        // groups of list 0 come before those of list 1. Group 1 of list 1 is therefore area 3;
        // with one list that place lies behind the favourites and stays zero.
        EXPECT_EQ(GetWordBE(image, fav + 3 * 204 + 4), d.FAV_LIST_NUM > 1 ? 0xDEAD : 0);

        const auto& f = d.flagRecord;
        // One used slot gives 10 01 01 01 = 0x95. The two networks below give 10 10 01 01 = 0xA5.
        EXPECT_EQ(image[b.Flag(f.Row(0))], 0x95);
        EXPECT_EQ(image[b.Flag(f.TS())], 0x95);
        EXPECT_EQ(image[b.Flag(f.PRV())], 0x95);
        EXPECT_EQ(image[b.Flag(f.NET())], 0xA5);
        EXPECT_EQ(GetDWordBE(image, b.Flag(f.Dummy())), 0x55555555u);
    }
}

}  // namespace
}  // namespace cv3
