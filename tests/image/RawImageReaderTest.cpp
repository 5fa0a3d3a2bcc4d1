/*
 * Tests how RawImageReader turns an uploaded flash image, whose bytes are complemented, into
 * counts, list entries and decoded records. A test sets plain values through PlainFlash, takes the
 * complemented bytes from Uploaded and constructs the reader on them. Lists hold flash addresses
 * that lead to records, and records point on by address: a service to its transport stream and
 * provider, a transport stream to its network. Data that is not there reads as zeros, and a failed
 * address lookup gives index 0, the same as a hit on the first entry.
 */
#include "image/RawImageReader.h"

#include "image/ImageRecords.h"
#include "support/RawTestImages.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace cv3 {
namespace {

using test::PlainFlash;

std::string Name(const ShortString& s) { return s.str(); }

// With all counts at 0 the lookups have nothing to search and fall back to 0. The service name is
// empty and not "(Unknown)", because index 0 already lies outside the list and gives an all-zero
// record.
TEST(RawImageReader, ErasedImageGivesNoCountsAndNoLookups) {
    for (std::uint8_t variant = 0; variant <= 7; ++variant) {
        // The cast makes the trace print a number; a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int(variant));
        const TDefineValues define = SetupDefineValue(variant);
        const std::vector<std::uint8_t> uploaded(kFlashBufferSize, 0xFF);  // every byte a complemented zero
        const RawImageReader reader(uploaded, define);
        EXPECT_EQ(reader.GetTSNum(), 0);
        EXPECT_EQ(reader.GetProviderNum(), 0);
        EXPECT_EQ(reader.GetNetworkNum(), 0);
        EXPECT_EQ(reader.GetServiceNum(0), 0);
        EXPECT_EQ(reader.GetServiceNum(1), 0);
        EXPECT_EQ(reader.GetFavoriteNum(1, 3), 0);
        EXPECT_EQ(reader.GetTSIndexFromAddr(0), 0);
        EXPECT_EQ(reader.GetProviderIndexFromAddr(define.FLASH_BASE), 0);
        EXPECT_EQ(reader.GetNetworkIndexFromAddr(define.FLASH_BASE), 0);
        EXPECT_EQ(Name(reader.GetServiceInfo(0, 0).szServiceName), "");
        EXPECT_TRUE(reader.ClampNotes().empty());
    }
}

// The limits are 1000 transport streams, 500 providers, 500 networks and 100 entries in a
// favourite list. Providers are set one above the limit and networks exactly at it, so only the
// former adds a note.
TEST(RawImageReader, CountsAreClampedToTheChannelListWithOneNotePerTable) {
    PlainFlash flash(1);
    flash.Word(flash.Ctl(flash.define.CTL_TSLIST_OFFSET), 0xFFFF);
    flash.Word(flash.Ctl(flash.define.CTL_PRVLIST_OFFSET), 501);
    flash.Word(flash.Ctl(flash.define.CTL_NETLIST_OFFSET), 500);
    flash.DWord(flash.Ctl(flash.define.CTL_TVLIST_OFFSET), 3000);
    // Read as a signed 32-bit count this is -1, which becomes 0 and not the largest allowed count.
    flash.DWord(flash.Ctl(flash.define.CTL_RADIOLIST_OFFSET), 0xFFFFFFFF);
    flash.DWord(flash.Ctl(flash.define.CTL_FAV_OFFSET), 0x0000FFFF);                   // group 0 list 0
    // The two groups alternate in memory: list 0 of group 0, list 0 of group 1, then list 1 of
    // group 0. The step from one list to the next within a group is therefore 2 * FAV_LIST_SIZE.
    flash.DWord(flash.Ctl(flash.define.CTL_FAV_OFFSET) + FAV_LIST_SIZE, 0x00010005);   // group 1 list 0
    flash.DWord(flash.Ctl(flash.define.CTL_FAV_OFFSET) + 2 * FAV_LIST_SIZE, 0x0000FFFF);  // group 0 list 1
    const auto uploaded = flash.Uploaded();
    const RawImageReader reader(uploaded, flash.define);

    EXPECT_EQ(reader.GetTSNum(), 1000);
    EXPECT_EQ(reader.GetProviderNum(), 500);
    EXPECT_EQ(reader.GetNetworkNum(), 500);
    EXPECT_EQ(reader.GetServiceNum(0), 3000);
    EXPECT_EQ(reader.GetServiceNum(1), 0);  // -1
    EXPECT_EQ(reader.GetFavoriteNum(0, 0), 100);
    EXPECT_EQ(reader.GetFavoriteNum(1, 0), 5);  // only the low 16 bits count
    // Two favourite lists are over the limit but share one note, and the networks need none. The
    // size has to be asserted before the first note is read.
    ASSERT_EQ(reader.ClampNotes().size(), 4u);  // TS, providers, services, favourites
    EXPECT_NE(reader.ClampNotes()[0].find("65535"), std::string::npos);

    // TV and radio share room for 4000 services, and TV is served first: 3000 + 3000 is cut to
    // 3000 + 1000, with a single note for both.
    PlainFlash crowded(1);
    crowded.DWord(crowded.Ctl(crowded.define.CTL_TVLIST_OFFSET), 3000);
    crowded.DWord(crowded.Ctl(crowded.define.CTL_RADIOLIST_OFFSET), 3000);
    const auto crowdedUpload = crowded.Uploaded();
    const RawImageReader both(crowdedUpload, crowded.define);
    EXPECT_EQ(both.GetServiceNum(0), 3000);
    EXPECT_EQ(both.GetServiceNum(1), 1000);  // radio gets what TV leaves
    EXPECT_EQ(both.ClampNotes().size(), 1u);
}

// Fields get values that mostly differ from their neighbours', so a decoder reading at a wrong
// offset is noticed. The expectations below follow the order of the writes.
TEST(RawImageReader, DecodesEveryFieldOfTheRecords) {
    PlainFlash flash(6);
    const TDefineValues& d = flash.define;
    // Records refer to each other by flash address, while PlainFlash writes at image offsets. Both
    // forms are needed here, and mixing them up would write to the wrong place.
    const std::uint32_t ts = d.OffsetToFlashAddr(d.TSRecordOffset(3));
    const std::uint32_t network = d.OffsetToFlashAddr(d.NetworkRecordOffset(1));
    const std::uint32_t provider = d.OffsetToFlashAddr(d.ProviderRecordOffset(2));

    const std::uint32_t service = flash.Service(7, 0x1234, "Alpha One");
    const std::size_t o = d.FlashAddrToOffset(service);
    // Fills six consecutive words at offsets 2 to 12 with 0x100 to 0x105. The first is read back
    // as wPmtPID and the last as wPCRPID.
    for (std::size_t i = 0; i < 6; ++i) flash.Word(o + 2 + 2 * i, static_cast<std::uint16_t>(0x100 + i));
    flash.Byte(o + ServiceRecord::ServiceType, 0x10);
    // The byte combines the service kind in its upper four bits, 0xA here, with single flag bits.
    // The skip flag is left clear so that one flag is seen to read as false.
    flash.Byte(o + ServiceRecord::Attributes, 0xA0 | ServiceRecord::kParentLock | ServiceRecord::kExists |
                                                  ServiceRecord::kScrambled);
    flash.Byte(o + ServiceRecord::ucSubtitleIndex, 3);
    flash.Byte(o + ServiceRecord::ucTeletextIndex, 4);
    flash.Word(o + ServiceRecord::wServiceFlag, 77);
    flash.DWord(o + ServiceRecord::pTSAddr, ts);
    flash.DWord(o + ServiceRecord::pProviderAddr, provider);

    const std::size_t t = d.FlashAddrToOffset(ts);
    flash.Word(t + TSRecord::wOrgNetworkId, 1);
    flash.Word(t + TSRecord::wTsId, 2);
    flash.Word(t + TSRecord::wAntennaIndex, 3);
    flash.DWord(t + TSRecord::pNetworkAddr, network);
    flash.DWord(t + TSRecord::dwFrequency, 11778000);
    flash.DWord(t + TSRecord::dwSymbolRate, 27500);
    flash.Word(t + TSRecord::wPosition, 192);
    flash.Byte(t + TSRecord::ucPolarization, 1);
    flash.Byte(t + TSRecord::ucFEC, 5);
    // Stored as one 16-bit word in spite of the dw in its name. 0xBEEF has its top bit set, so a
    // sign-extending read would not match the expected value.
    flash.Word(t + TSRecord::dwSmatvDiff, 0xBEEF);

    const std::size_t n = d.FlashAddrToOffset(network);
    flash.Word(n + NetworkRecord::wNetworkId, 0x55);
    flash.Word(n + NetworkRecord::reserved, 0x66);
    flash.Name(n + NetworkRecord::szNetworkName, NetworkRecord::kNameWidth, "Skyline");
    flash.Name(d.FlashAddrToOffset(provider), ProviderRecord::kNameWidth, "Northwave");

    const auto uploaded = flash.Uploaded();
    const RawImageReader reader(uploaded, d);

    const TServiceInfo s = reader.GetServiceInfoByAddr(service);
    EXPECT_EQ(s.wServiceId, 0x1234);
    EXPECT_EQ(s.wPmtPID, 0x100);
    EXPECT_EQ(s.wPCRPID, 0x105);
    EXPECT_EQ(s.ServiceType, 0x10);  // kept as stored
    EXPECT_EQ(s.ServiceKind, 0xA);
    EXPECT_TRUE(s.bParentLock);
    EXPECT_TRUE(s.bExistService);
    EXPECT_FALSE(s.bSkipService);
    EXPECT_TRUE(s.bScrambled);
    EXPECT_EQ(s.ucSubtitleIndex, 3);
    EXPECT_EQ(s.ucTeletextIndex, 4);
    EXPECT_EQ(s.wServiceFlag, 77);
    EXPECT_EQ(s.pTSAddr, ts);
    EXPECT_EQ(s.pProviderAddr, provider);
    EXPECT_EQ(Name(s.szServiceName), "Alpha One");

    const TTSInfo decoded = reader.GetTSInfo(ts);
    EXPECT_EQ(decoded.wOrgNetworkId, 1);
    EXPECT_EQ(decoded.wTsId, 2);
    EXPECT_EQ(decoded.wAntennaIndex, 3);
    EXPECT_EQ(decoded.pNetworkAddr, network);
    EXPECT_EQ(decoded.SATTSInfo.dwFrequency, 11778000u);
    EXPECT_EQ(decoded.SATTSInfo.dwSymbolRate, 27500u);
    EXPECT_EQ(decoded.SATTSInfo.wPosition, 192);
    EXPECT_EQ(decoded.SATTSInfo.ucPolarization, 1);
    EXPECT_EQ(decoded.SATTSInfo.ucFEC, 5);
    EXPECT_EQ(decoded.dwSmatvDiff, 0xBEEFu);

    const TNetworkInfo net = reader.GetNetworkInfo(network);
    EXPECT_EQ(net.wNetworkId, 0x55);
    EXPECT_EQ(net.reserved, 0x66);
    EXPECT_EQ(Name(net.szNetworkName), "Skyline");
    EXPECT_EQ(Name(reader.GetProviderInfo(provider).szProviderName), "Northwave");
}

// A record inside the image whose name starts with a zero byte gets the placeholder "(Unknown)".
// This differs from a record outside the image, whose name stays empty.
TEST(RawImageReader, EmptyNamesReadAsUnknown) {
    PlainFlash flash(0);
    const TDefineValues& d = flash.define;
    const std::uint32_t provider = d.OffsetToFlashAddr(d.ProviderRecordOffset(0));
    const std::uint32_t network = d.OffsetToFlashAddr(d.NetworkRecordOffset(0));
    flash.Byte(d.FlashAddrToOffset(provider), 0x00);  // 0xFF in the upload
    flash.Name(d.FlashAddrToOffset(network) + NetworkRecord::szNetworkName, NetworkRecord::kNameWidth, "");
    const std::uint32_t service = flash.Service(0, 1, "");
    const auto uploaded = flash.Uploaded();
    const RawImageReader reader(uploaded, d);
    EXPECT_EQ(Name(reader.GetProviderInfo(provider).szProviderName), "(Unknown)");
    EXPECT_EQ(Name(reader.GetNetworkInfo(network).szNetworkName), "(Unknown)");
    EXPECT_EQ(Name(reader.GetServiceInfoByAddr(service).szServiceName), "(Unknown)");
}

// The text has 36 characters and no end mark within the field, so only the width of the variant
// can stop the read. Variant 6 gives 22 characters, up to "V", and variant 2 gives 30, up to "3".
TEST(RawImageReader, ServiceNameWidthFollowsTheVariant) {
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";  // runs past every name field
    const struct {
        std::uint8_t variant;
        std::size_t width;
    } cases[] = {{6, 22}, {7, 20}, {2, 30}, {1, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.variant));
        PlainFlash flash(c.variant);
        const std::uint32_t service = flash.Service(0, 1, "");
        // Written over the empty name that Service has just stored, so it must come after that
        // call. It may run into the bytes behind the field, as only this one record is read.
        flash.Text(flash.define.FlashAddrToOffset(service) + ServiceRecord::szServiceName, text);
        const auto uploaded = flash.Uploaded();
        const RawImageReader reader(uploaded, flash.define);
        EXPECT_EQ(Name(reader.GetServiceInfoByAddr(service).szServiceName), text.substr(0, c.width));
    }
}

// A record is read only if its whole extent fits: 48 bytes for a service, 26 for a transport
// stream, 24 for a network and 20 for a provider. Each pair of checks takes the last address that
// fits and the one a byte later, where the record would end one byte past the image.
TEST(RawImageReader, RecordsOutsideTheImageAreZero) {
    PlainFlash flash(1);  // 48-byte service extent: 28 + 20
    const TDefineValues& d = flash.define;
    const std::uint32_t end = d.OffsetToFlashAddr(kFlashBufferSize);
    std::fill(flash.bytes.begin(), flash.bytes.end(), 0x41);  // every record inside reads as 'A's
    const auto uploaded = flash.Uploaded();
    const RawImageReader reader(uploaded, d);

    EXPECT_EQ(reader.GetServiceInfoByAddr(end - 48).wServiceId, 0x4141);
    EXPECT_EQ(reader.GetServiceInfoByAddr(end - 47).wServiceId, 0);
    EXPECT_EQ(Name(reader.GetServiceInfoByAddr(end - 47).szServiceName), "");  // not "(Unknown)"
    // An address below the base would give a negative offset, or a huge one in unsigned
    // arithmetic; it has to read as a zero record.
    EXPECT_EQ(reader.GetServiceInfoByAddr(d.FLASH_BASE - 4).wServiceId, 0);     // below the image
    EXPECT_EQ(reader.GetServiceInfoByAddr(0).wServiceId, 0);
    EXPECT_EQ(reader.GetTSInfo(end - 26).wOrgNetworkId, 0x4141);
    EXPECT_EQ(reader.GetTSInfo(end - 25).wOrgNetworkId, 0);
    EXPECT_EQ(reader.GetNetworkInfo(end - 24).wNetworkId, 0x4141);
    EXPECT_EQ(reader.GetNetworkInfo(end - 23).wNetworkId, 0);
    EXPECT_EQ(Name(reader.GetProviderInfo(end - 20).szProviderName), std::string(20, 'A'));
    EXPECT_EQ(Name(reader.GetProviderInfo(end - 19).szProviderName), "");
    // With 4-byte entries, INT_MAX * 4 does not fit an int, so a wrapped offset could land inside
    // the image again. The expected 0 rules that out.
    EXPECT_EQ(reader.GetTSAddrFromIndex(INT_MAX), 0u);  // list positions outside the image read 0
    EXPECT_EQ(reader.GetFavoriteIndex(255, 255, INT_MAX), 0);
    EXPECT_EQ(reader.GetFavoriteIndex(0, 0, INT_MIN), 0);
}

TEST(RawImageReader, AddressLookupsGiveTheFirstIndexWithinTheCount) {
    PlainFlash flash(4);
    const std::uint32_t x = 0xB30A1000, y = 0xB30A2000, z = 0xB30A3000;
    for (std::uint32_t list : {flash.define.CTL_TSLIST_OFFSET, flash.define.CTL_PRVLIST_OFFSET,
                               flash.define.CTL_NETLIST_OFFSET}) {
        // The three lists share one layout: a 16-bit count at the start and 4-byte addresses from
        // offset 4 on. The count of 3 leaves the fourth entry outside the list.
        flash.Word(flash.Ctl(list), 3);
        const std::uint32_t entries[] = {x, y, x, z};  // z lies beyond the count
        for (std::size_t i = 0; i < 4; ++i) flash.DWord(flash.Ctl(list) + 4 + 4 * i, entries[i]);
    }
    const auto uploaded = flash.Uploaded();
    const RawImageReader reader(uploaded, flash.define);
    EXPECT_EQ(reader.GetTSAddrFromIndex(1), y);
    // Reading an entry by index is not limited by the count, unlike the search by address below.
    EXPECT_EQ(reader.GetTSAddrFromIndex(3), z);
    // x stands at entries 0 and 2 and gives the first of them. z lies behind the count and
    // 0xDEADBEEF is not in the list, and both give 0, which a caller cannot tell from x. The first
    // element names std::pair so that the type of the braced list can be deduced.
    for (const auto& [addr, index] : {std::pair{x, 0}, {y, 1}, {z, 0}, {0xDEADBEEF, 0}}) {
        EXPECT_EQ(reader.GetTSIndexFromAddr(addr), index);
        EXPECT_EQ(reader.GetProviderIndexFromAddr(addr), index);
        EXPECT_EQ(reader.GetNetworkIndexFromAddr(addr), index);
    }
}

// The ids of services 0 ... count - 1 of the TV list (0 for an all-zero record).
std::vector<int> TVIds(const PlainFlash& flash) {
    const auto uploaded = flash.Uploaded();
    const RawImageReader reader(uploaded, flash.define);
    std::vector<int> ids;
    // Goes through the list index, not the record slot, so the ids show the order in which the
    // reader resolves the entries.
    for (int i = 0; i < reader.GetServiceNum(0); ++i) ids.push_back(reader.GetServiceInfo(0, i).wServiceId);
    return ids;
}

TEST(RawImageReader, ServiceNumberVariantsSkipZeroEntries) {
    for (std::uint8_t variant : {4, 5}) {
        SCOPED_TRACE(int(variant));
        PlainFlash flash(variant);
        const std::uint32_t a = flash.Service(0, 10, "A"), b = flash.Service(1, 20, "B"),
                            c = flash.Service(2, 30, "C");
        // Indexes count the nonzero entries only: 0 finds entry 0, 1 finds entry 2, and 2 finds
        // entry 100, far behind the four entries that the count suggests. Index 3 is below the
        // count but has no entry left, so it gives a zero record with id 0.
        flash.ServiceList(0, 4, {a, 0, b, 0});
        flash.ServiceEntry(0, 100, c);
        EXPECT_EQ(TVIds(flash), (std::vector<int>{10, 20, 30, 0}));  // the fourth is not there
    }
}

TEST(RawImageReader, Variant3TakesZeroEntriesFromTheSecondSection) {
    PlainFlash flash(3);
    std::vector<std::uint32_t> slot;
    for (std::uint16_t s = 0; s < 5; ++s) slot.push_back(flash.Service(s, static_cast<std::uint16_t>(s + 1), "S"));
    // Entries 0 to 998 form the first section, and a zero there is replaced by the next unused
    // entry from 999 on. Index 1 is the first zero and takes entry 999, which is id 4; index 3 is
    // the second and takes entry 1000, which is id 5.
    flash.ServiceList(0, 5, {slot[0], 0, slot[1], 0, slot[2]});
    flash.ServiceEntry(0, 999, slot[3]);
    flash.ServiceEntry(0, 1000, slot[4]);
    EXPECT_EQ(TVIds(flash), (std::vector<int>{1, 4, 2, 5, 3}));
}

TEST(RawImageReader, Variant3ListsBeyondEntry999) {
    // 1001 services: 0 ... 997 numbered (own entries), 998, 999 and 1000 unnumbered (entries 999 on).
    PlainFlash flash(3);
    // Entry 998 stays zero, so index 998 is the one zero in the first section and takes entry 999.
    // Indexes 999 and 1000 lie past that section and continue behind it, at entries 1000 and 1001,
    // hence the room for 1002 entries and the s + 1 below.
    std::vector<std::uint32_t> entries(1002, 0);
    for (std::uint32_t s = 0; s < 998; ++s) entries[s] = flash.Service(s, static_cast<std::uint16_t>(s), "N");
    for (std::uint32_t s = 998; s < 1001; ++s) entries[s + 1] = flash.Service(s, static_cast<std::uint16_t>(s), "U");
    flash.ServiceList(0, 1001, entries);
    std::vector<int> expected(1001);
    for (int s = 0; s < 1001; ++s) expected[s] = s;
    EXPECT_EQ(TVIds(flash), expected);

    // Only unnumbered services: entry 999 + 999 + (Index - 999) runs past the list's last entry.
    PlainFlash all(3);
    // All 999 entries of the first section are zero and claim entries 999 to 1997, so index 999
    // starts at entry 1998.
    all.ServiceList(0, 2000, {});
    const std::uint32_t last = all.Service(0, 42, "L");
    all.ServiceEntry(0, 1999, last);
    const auto uploaded = all.Uploaded();
    const RawImageReader reader(uploaded, all.define);
    EXPECT_EQ(reader.GetServiceInfo(0, 1000).wServiceId, 42);  // entry 1999
    // Index 1001 would need entry 999 + 999 + 2 = 2000, while the last one is 1999. It gives a
    // zero record, although the count of 2000 includes this index.
    EXPECT_EQ(Name(reader.GetServiceInfo(0, 1001).szServiceName), "");
    // An index below 0 or equal to the count gives a zero record too, and a service list other
    // than 0 and 1 counts as empty.
    EXPECT_EQ(reader.GetServiceInfo(0, -1).wServiceId, 0);
    EXPECT_EQ(reader.GetServiceInfo(0, 2000).wServiceId, 0);
    EXPECT_EQ(reader.GetServiceNum(2), 0);
}

}  // namespace
}  // namespace cv3
