// cv3 raw2tnf and cv3 raw check, run as a user runs them.
#include "support/ImageTestModels.h"
#include "image/DefineValues.h"
#include "image/ImageLayout.h"
#include "image/UploadedImage.h"
#include "support/TestSupport.h"
#include "support/UploadFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv3 {
namespace {

using test::RunCv3;

// Gives the tests a valid upload file to run the commands on. Googletest constructs a new fixture
// for each test, so upload is written anew and a test may change files without affecting the next
// one.
class RawCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // An upload holds an EEPROM part and a flash part, so the service model, with its 20 TV
        // and 10 radio services, is completed with the menu and antennas of the menu model.
        auto model = test::ServiceModel(30);
        const auto menu = test::MenuModel();
        model->menu = menu->menu;
        model->antennas = menu->antennas;
        // The tests have to pass --menu 3 and --flash 1 to match the 3 and 1 given here. The 31 is
        // the last antenna index, which the JSON output shows as 32 antennas.
        test::WriteBytes(upload, test::MakeUploadFile(*model, 3, 1, 31).bytes);
    }

    test::TempDir dir;
    // Has to stay below dir: members are initialized in the order of declaration, and this one
    // uses dir.
    std::filesystem::path upload = dir / "upload.raw";
};

// Three runs on the same output path: the first creates the file, the second must refuse and
// mention --force, and the third replaces the file because the option is given.
TEST_F(RawCommand, Raw2TnfWritesTheChannelListAndKeepsAnExistingOne) {
    const auto tnf = dir / "out.tnf";
    auto r = RunCv3({"raw2tnf", upload.string(), tnf.string(), "--menu", "3", "--flash", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("20 TV and 10 radio services, 2 transport streams"), std::string::npos) << r.out;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(test::ReadText(tnf).rfind("[CALVORA V3 FILE]\r\n[ANTENNA]\r\n", 0), 0u);

    // A text that the command would not write itself, so the checks below can tell a kept file
    // from a rewritten one.
    test::WriteText(tnf, "keep me");
    r = RunCv3({"raw2tnf", upload.string(), tnf.string(), "--menu", "3", "--flash", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadText(tnf), "keep me");
    r = RunCv3({"raw2tnf", upload.string(), tnf.string(), "--menu", "3", "--flash", "1", "--force"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(test::ReadText(tnf), "keep me");
}

TEST_F(RawCommand, Raw2TnfNamesAMissingInputAndWritesNothing) {
    const auto r = RunCv3({"raw2tnf", (dir / "nothing.raw").string(), (dir / "out.tnf").string(), "--menu", "3",
                           "--flash", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cv3: " + (dir / "nothing.raw").string() + ": No such file or directory\n"), std::string::npos) << r.err;
    // The failed run must not leave an empty or partial output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tnf"));
}

TEST_F(RawCommand, CheckPassesAGoodUpload) {
    const auto r = RunCv3({"raw", "check", upload.string(), "--menu", "3", "--flash", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("ok  crc16 at 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("services: 20 TV, 10 radio; transport streams: 2; providers: 2; networks: 2"),
              std::string::npos);
    EXPECT_NE(r.out.find("verdict: ok"), std::string::npos);
}

TEST_F(RawCommand, CheckNamesTheChecksumAFlippedCtlByteBreaks) {
    const TDefineValues d = SetupDefineValue(1);
    const struct {
        std::size_t ctlOffset;
        const char* checksum;
    } cases[] = {{d.CTL_TSLIST_OFFSET + 8, "ts list checksum"},
                 {d.CTL_TVLIST_OFFSET + 4, "service lists checksum"},
                 {d.CTL_FAV_OFFSET + 1, "favourite lists checksum"},
                 {20, "flag record checksum"}};
    // Each pass reads the intact upload again, so flips do not add up and exactly two checks fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checksum);
        auto bytes = test::ReadBytes(upload);
        // The ctl offset is relative to its block, so the start of the flash part in the file and
        // the block's offset in the flash image are added: 8192 + 262144 + 20 = 270356 for the
        // last case. The file holds complemented bytes, but flipping a bit there flips the same
        // bit of the plain value.
        bytes[UploadedFlashOffset(d) + d.CTL_BLK_OFFSET + c.ctlOffset] ^= 0x01;
        const auto flipped = dir / "flipped.raw";
        test::WriteBytes(flipped, bytes);
        auto r = RunCv3({"raw", "check", flipped.string(), "--menu", "3", "--flash", "1"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find("verdict: BAD, 2 of"), std::string::npos) << r.out;  // the checksum and the copy
        EXPECT_NE(r.out.find(std::string(c.checksum) + " at "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("ctl copy at "), std::string::npos);

        // The same damaged file again as JSON: the exit code must not depend on the output format.
        r = RunCv3({"raw", "check", flipped.string(), "--menu", "3", "--flash", "1", "--json"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find("{\"name\": \"" + std::string(c.checksum) + "\", \"offset\": "), std::string::npos);
        EXPECT_NE(r.out.find("\"ok\": false}\n"), std::string::npos);
    }
}

TEST_F(RawCommand, CheckJsonCarriesTheDocumentedKeys) {
    const auto r = RunCv3({"raw", "check", upload.string(), "--menu", "3", "--flash", "1", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Each fragment is searched for on its own, so the order is checked only within a fragment.
    // The size is 8192 EEPROM bytes plus 393216 flash bytes, 401408 in all, and file offset 270338
    // is 2 bytes into the ctl block, which starts at 8192 + 262144 = 270336.
    for (const char* key : {"\"file\": ", "\"size\": 401408", "\"missing\": 0", "\"menu\": 3", "\"flash\": 1",
                            "\"antennas\": 32", "\"eeprom\": {\"file_offset\": 0, \"checks\": [",
                            "\"service\": {\"file_offset\": 8192, \"checks\": [", "\"file_offset\": 270338",
                            "\"counts\": {\"tv_services\": 20, \"radio_services\": 10, \"transport_streams\": 2, "
                            "\"providers\": 2, \"networks\": 2, \"favourites\": [[0, 0, 0, 0], [0, 0, 0, 0]]}",
                            "\"notes\": []", "\"ok\": true}"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key << "\n" << r.out;
}

// A file name is bytes: UTF-8 passes through as it is, anything else is escaped, so the JSON always
// parses.
TEST_F(RawCommand, CheckJsonEscapesFileNamesThatAreNotUtf8) {
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"caf\xC3\xA9.raw", "\"file\": \"" + (dir / "caf\xC3\xA9.raw").string() + "\""},
        {"caf\xE9.raw", "caf\\u00e9.raw\""},
        {"\xC0\xAF.raw", "\\u00c0\\u00af.raw\""},  // an overlong form is not UTF-8
    };
    for (const auto& c : cases) {
        // The raw bytes go into the path unchanged, so the file system has to accept names that
        // are not UTF-8.
        const auto file = dir / c.name;
        std::filesystem::copy_file(upload, file);
        const auto r = RunCv3({"raw", "check", file.string(), "--menu", "3", "--flash", "1", "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.expected << "\n" << r.out;
    }
}

TEST_F(RawCommand, CheckReportsAShortFileAndNamesAMissingOne) {
    const auto missing = dir / "nothing.raw";
    auto r = RunCv3({"raw", "check", missing.string(), "--menu", "3", "--flash", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cv3: " + missing.string() + ": No such file or directory\n"), std::string::npos) << r.err;

    // The file ends where the copy of the ctl block begins: the copy reads as erased flash.
    const TDefineValues d = SetupDefineValue(1);
    auto bytes = test::ReadBytes(upload);
    // Leaves 8192 + 262144 + 65536 = 335872 bytes, which makes the last 65536 of the 401408
    // missing.
    bytes.resize(UploadedFlashOffset(d) + d.CTL_BLK_OFFSET + kFlashBlockSize);
    const auto cut = dir / "cut.raw";
    test::WriteBytes(cut, bytes);
    r = RunCv3({"raw", "check", cut.string(), "--menu", "3", "--flash", "1", "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("\"size\": 335872, \"missing\": 65536"), std::string::npos) << r.out;
    // The offset counts from the start of the flash image, not of the file: 262144 + 65536 =
    // 327680, the first byte of the copy.
    EXPECT_NE(r.out.find("{\"name\": \"ctl copy\", \"offset\": " + std::to_string(d.CTL_BLK_OFFSET + kFlashBlockSize)),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"ok\": false}\n"), std::string::npos) << r.out;
    // The notice about missing bytes goes to stderr, so it does not mix with the JSON on stdout.
    EXPECT_NE(r.err.find("65536 of 401408 bytes are missing"), std::string::npos) << r.err;
}

// Takes the upload apart into the two plain images and has the command join them again; the result
// must equal the upload byte for byte.
TEST_F(RawCommand, UploadFileLaysBuilderImagesOut) {
    const auto config = dir / "Config.raw";
    const auto service = dir / "Service.raw";
    const auto bytes = test::ReadBytes(upload);
    const TDefineValues d = SetupDefineValue(1);
    // Complementing twice gives the original bytes, so this turns the stored EEPROM part back into
    // the plain form that the command takes as input.
    test::WriteBytes(config, Complement(std::span(bytes).first(kEepromImageSize)));
    test::WriteBytes(service, Complement(std::span(bytes).subspan(UploadedFlashOffset(d), d.IMAGE_SIZE)));
    const auto out = dir / "again.raw";
    const auto r = RunCv3({"raw", "upload-file", config.string(), service.string(), out.string(), "--flash", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadBytes(out), bytes);
    EXPECT_NE(RunCv3({"raw", "--help"}).out.find("upload-file"), std::string::npos);  // listed: the demo uses it

    // An image that cannot be read is named with the reason, not taken as an empty one.
    const auto r2 = RunCv3({"raw", "upload-file", config.string(), dir.path().string(), (dir / "x.raw").string(),
                            "--flash", "1"});
    EXPECT_EQ(r2.exitCode, 1);
    EXPECT_NE(r2.err.find("cv3: " + dir.path().string() + ": Is a directory\n"), std::string::npos)
        << r2.err;
    // The first input was readable, yet no output may appear when the second one fails.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.raw"));
}

}  // namespace
}  // namespace cv3
