// The TNF writer: the exact text, the round trip through the reader, the name mend, failures.
#include "channel/TnfWriter.h"

#include "channel/TnfReader.h"
#include "channel/TnfTestSupport.h"
#include "support/RecordingMessageSink.h"
#include "support/TestSupport.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace cv3 {
namespace {

using test::ReadTnf;
using Kind = RecordingMessageSink::Message::Kind;

// Marks every slot unused, so that a test sets only the slots it is about and can expect
// UnusedAntennaLines for the others.
std::unique_ptr<ChannelModel> ModelWithUnusedAntennas() {
    auto model = MakeChannelModel();
    for (TAntennaItem& a : model->antennas) a.dwLNBFreq = kUnusedLNBFreq;
    return model;
}

// The lines for the slots from the given one to the last. The TAB before CR LF stays although the
// name behind it is empty.
std::string UnusedAntennaLines(int from) {
    std::string lines;
    for (int slot = from; slot < kAntennaSlots; ++slot)
        lines += std::to_string(slot) + "\t4294967295\t0\t0\t0\t0\t0\t0\t\r\n";
    return lines;
}

// Clears the whole field first, so that nothing of a longer earlier name stays behind a shorter
// one. A name of kLNBNameSize bytes or more fills the field and leaves no NUL.
void SetName(TAntennaItem& a, const std::string& bytes) {
    std::fill(a.szLNBName.begin(), a.szLNBName.end(), '\0');
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), kLNBNameSize), a.szLNBName.begin());
}

// `model` written and read back equals `model`, antenna names compared up to their NUL.
void ExpectRoundTrip(const ChannelModel& model) {
    const auto reread = ReadTnf(SaveDataFile(model));
    auto expected = std::make_unique<ChannelModel>(model);
    // The text carries a name only up to its NUL, so bytes behind it cannot come back. Both sides
    // are rebuilt from name(): "Dish", NUL and two more bytes become "Dish" and zeros. The
    // std::string copy is made before SetName clears the array it came from.
    for (std::size_t slot = 0; slot < kAntennaSlots; ++slot) {
        SetName(expected->antennas[slot], std::string(model.antennas[slot].name()));
        SetName(reread->antennas[slot], std::string(reread->antennas[slot].name()));
    }
    EXPECT_TRUE(*reread == *expected);
    // Writing the reread model must give the same text again, which also holds the writer to one
    // form for equal models.
    EXPECT_EQ(SaveDataFile(*reread), SaveDataFile(model));
}

TEST(SaveDataFile, WritesTheExactText) {
    auto model = ModelWithUnusedAntennas();
    // Different numbers in neighbouring fields make a swapped column show up in the text. The last
    // value, 7, has no column and must not appear.
    model->antennas[0] = {9750, 1, 2, 3, 4, 5, 6, {}, 7};
    SetName(model->antennas[0], "ABCDEFGHIJKLMNOP");  // 16 characters, no NUL
    model->antennas[1] = {};
    SetName(model->antennas[1], std::string("Low\0old", 7));
    model->transportStreams.wTSNum = 1;
    // The record's order differs from the struct's: 1 and 0 come first, then the inner values, and
    // 318 and 1001 go to the end. The 9 and the 5 are not written. The two large values would turn
    // negative if they were printed as signed 32-bit numbers.
    model->transportStreams.TSInfo[0] = {318, 1001, 1, 0, {4294967295u, 2147483648u, 9, 1, 3}, 5};
    model->networks.wNetworkNum = 1;
    model->networks.NetworkInfo[0].szNetworkName.assign(" Net ");
    model->providers.wProviderNum = 1;
    model->providers.ProviderInfo[0].szProviderName.assign("Prov");
    model->favorites.wFavNum[1][2] = 1;
    model->favorites.FavIndex[1][2][0] = 65535;
    model->favorites.FavIndex[0][0][0] = 9;  // not counted, not written
    auto& services = model->services;
    services.wTVNum = services.wRadioNum = 1;
    // The line has room for three of the four flags. The two middle ones are set alike in each
    // record, so the text does not tell which of them is written.
    services.SVCInfo[0] = {101, 256, 512, 513, 0, 0, 512, 0, 1, true, false, false, true, 0, 0, 3, 0, 0, {}};
    services.SVCInfo[0].szServiceName.assign("Alpha One");
    services.SVCInfo[1] = {102, 257, 0, 1028, 0, 0, 1028, 7, 2, false, true, true, false, 0, 0, 0, 0, 0, {}};
    services.SVCInfo[1].szServiceName.assign("Beta FM");
    TMenuConfigItem& menu = model->menu;
    // Negative menu values must keep their sign, while the 65535 below must come out unsigned and
    // not as -1.
    menu.nTimeOffset = -130;
    menu.nPINCode = -1;
    menu.nUHFOffset = -2;
    menu.nAddSymbolRate = {1, 2, 3, -4};
    menu.nUpgFrequency = 99;  // not carried by the file
    menu.wFakeServiceId = 65535;

    EXPECT_EQ(SaveDataFile(*model),
              "[CALVORA V3 FILE]\r\n"
              "[ANTENNA]\r\n"
              "0\t9750\t1\t2\t3\t4\t5\t6\tABCDEFGHIJKLMNOP\r\n"
              "1\t0\t0\t0\t0\t0\t0\t0\tLow\r\n" +
                  UnusedAntennaLines(2) +
                  "[TS]\r\n"
                  "1\t0\t4294967295\t2147483648\t1\t3\t318\t1001\r\n"
                  "[NETWORK]\r\n Net \r\n"
                  "[PROVIDER]\r\nProv\r\n"
                  "[FAVORITE]\r\n1\t2\t65535\r\n"
                  "[SERVICE]\r\n"
                  "V\t101\t256\t512\t513\t512\t1\tTRUE\tFALSE\tTRUE\t0\t0\tAlpha One\t3\r\n"
                  "A\t102\t257\t0\t1028\t1028\t2\tFALSE\tTRUE\tFALSE\t0\t0\tBeta FM\t0\r\n"
                  "[MENU]\r\n"
                  "0\t0\t0\t0\t-130\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-2\t0\t-1\t0\t0\t0\t"
                  "1\t2\t3\t-4\t0\t0\t0\t0\t0\t0\t0\t0\t0\t65535\r\n");
}

// Equality with the file's own bytes shows that the examples are already in the writer's form; the
// round trip then compares the models as well.
TEST(SaveDataFile, ExamplesAreCanonicalAndReadBack) {
    for (const char* name : {"small.tnf", "large.tnf"}) {
        SCOPED_TRACE(name);
        const std::string bytes = test::ReadText(test::ExamplePath(name));
        const auto model = ReadTnf(bytes);
        EXPECT_EQ(SaveDataFile(*model), bytes);
        ExpectRoundTrip(*model);
    }
}

TEST(SaveDataFile, ValuesAtTheEdgesReadBack) {
    auto model = ModelWithUnusedAntennas();
    // The frequency stops at 2147483647 because 4294967295 is what an unused slot is written as.
    model->antennas[3] = {2147483647u, 65535, 65535, 255, 255, 255, 255, {}, 0};
    SetName(model->antennas[3], std::string("Dish\0\x7f\x01", 7));  // bytes behind the NUL
    SetName(model->antennas[4], "Sixteen chars!!!");
    // Gives the slot a frequency of its own, so that the name filling all sixteen bytes belongs to
    // a slot in use.
    model->antennas[4].dwLNBFreq = 10600;
    model->transportStreams.wTSNum = 1;
    model->transportStreams.TSInfo[0].SATTSInfo = {4294967295u, 3000000000u, 0, 255, 255};
    model->networks.wNetworkNum = 1;
    model->networks.NetworkInfo[0].szNetworkName.assign("  tabs\tand blanks  ");
    // An empty name is still a record: its blank line has to be read back as one provider, or the
    // counts differ.
    model->providers.wProviderNum = 1;  // empty name
    model->services.wRadioNum = 1;
    DTServiceInfo& s = model->services.SVCInfo[0];
    s.ServiceType = 1;
    s.szServiceName.assign(std::string(40, 'n'));
    s.wServiceFlag = 65535;
    s.bScrambled = true;
    model->menu.nTimeOffset = INT32_MIN;
    model->menu.nSymbolRate = INT32_MAX;
    ExpectRoundTrip(*model);
}

// A CR or 0x1A becomes a blank in the names tried here, but a TAB does so only in the service
// name, where another field follows on the same line. A lone LF is kept, as in "Net \nwork ".
TEST(SaveDataFile, NamesLoseCharactersThatWouldBreakTheFile) {
    auto model = ModelWithUnusedAntennas();
    model->antennas[0].dwLNBFreq = 9750;
    // The literal is split because "\x1AC" would be read as one longer hex escape.
    SetName(model->antennas[0], "A\rB\x1A" "C\tD");
    model->networks.wNetworkNum = 1;
    model->networks.NetworkInfo[0].szNetworkName.assign("Net\r\nwork\x1A");
    model->providers.wProviderNum = 1;
    model->providers.ProviderInfo[0].szProviderName.assign("Pro\tvider");
    model->services.wTVNum = 1;
    model->services.SVCInfo[0].szServiceName.assign("TV\tOne\r");
    model->services.SVCInfo[0].wServiceFlag = 4;

    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    const auto reread = ReadTnf(SaveDataFile(*model));
    // Three names are changed here, the antenna's, the network's and the service's, yet the writer
    // sends one note for the whole text.
    EXPECT_EQ(sink.Texts(Kind::Note).size(), 1u);
    EXPECT_EQ(reread->antennas[0].name(), "A B C\tD");  // the rest of the line may hold a TAB
    EXPECT_EQ(reread->networks.NetworkInfo[0].szNetworkName.str(), "Net \nwork ");
    EXPECT_EQ(reread->providers.ProviderInfo[0].szProviderName.str(), "Pro\tvider");
    // The blank for the closing CR is gone from the service name after reading, while the network
    // name above keeps its own.
    EXPECT_EQ(reread->services.SVCInfo[0].szServiceName.str(), "TV One");
    // The flag stands behind the name in the record, so it would be misread if the name's TAB had
    // been written as it was.
    EXPECT_EQ(reread->services.SVCInfo[0].wServiceFlag, 4);
    EXPECT_EQ(reread->services.wTVNum, 1);

    // Names that have been mended once need no second mend, so writing them again must send no
    // message.
    sink.messages.clear();
    SaveDataFile(*reread);
    EXPECT_TRUE(sink.messages.empty());
}

// A count is a 16-bit value and can exceed its array. The writer has to stop at the capacity,
// since entries beyond it would be read from outside the table.
TEST(SaveDataFile, CountsBeyondTheTablesAreTakenAsTheirCapacity) {
    auto model = ModelWithUnusedAntennas();
    model->transportStreams.wTSNum = 0xFFFF;
    model->networks.wNetworkNum = 0xFFFF;
    model->providers.wProviderNum = 0xFFFF;
    // The two counts share one table, so their sum is what has to be held to kMaxServices. The
    // blank entries all come back as TV services, and the TV count alone reaches the limit.
    model->services.wTVNum = model->services.wRadioNum = 0xFFFF;
    for (auto& group : model->favorites.wFavNum) group.fill(0xFFFF);
    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    const auto reread = ReadTnf(SaveDataFile(*model));
    EXPECT_EQ(reread->transportStreams.wTSNum, kMaxTransportStreams);
    EXPECT_EQ(reread->networks.wNetworkNum, kMaxNetworks);
    EXPECT_EQ(reread->providers.wProviderNum, kMaxProviders);
    EXPECT_EQ(reread->services.wTVNum, kMaxServices);
    EXPECT_EQ(reread->favorites.wFavNum[1][3], kMaxFavorites);
}

TEST(SaveDataFile, WritesTheFileOrNamesItInTheError) {
    test::TempDir dir;
    const auto model = ModelWithUnusedAntennas();
    SaveDataFile(*model, dir / "out.tnf");
    EXPECT_EQ(test::ReadText(dir / "out.tnf"), SaveDataFile(*model));

    // The parent directory does not exist, so the file cannot be created, and the message has to
    // contain the full path.
    const auto target = dir / "missing" / "out.tnf";
    try {
        SaveDataFile(*model, target);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace cv3
