/*
 * Follows receiver images from the model to the disk. BuildReceiverImages makes the config image,
 * the service image and the descriptor text, WriteReceiverImages stores them as three files, and
 * PrepareReceiverImages combines correcting the model, building and verifying. The tests read
 * files back and compare them with the images in memory, compare a prepared set with one built by
 * hand, and damage single bytes to see that VerifyReceiverImages reports them.
 */
#include "image/ReceiverImages.h"

#include "support/ImageTestModels.h"
#include "image/CfgDescriptor.h"
#include "image/ImageLayout.h"
#include "image/MenuLayout.h"
#include "support/TestSupport.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

TEST(ImageFiles, TheThreeFilesAreWrittenWholeUnderOneSpelling) {
    test::TempDir dir;
    // An older file under the service image name must be replaced, not left beside the new one;
    // the entry count at the end depends on it.
    test::WriteText(dir / kServiceRawName, "stale");
    const auto model = test::ServiceModel(10);
    const TDefineValues d = SetupDefineValue(4);
    const TReceiverImages images = BuildReceiverImages(*model, 6, d, 31, 0x12345678);
    const auto paths = WriteReceiverImages(dir.path(), images);
    EXPECT_EQ(paths[0], dir / "Config.raw");
    EXPECT_EQ(paths[1], dir / "Service.raw");
    EXPECT_EQ(paths[2], dir / "tovix.cfg");
    EXPECT_EQ(test::ReadBytes(paths[0]), images.config);
    EXPECT_EQ(test::ReadBytes(paths[1]), images.service.image);
    EXPECT_EQ(test::ReadText(paths[2]), MakeCFGFile(d, 0x12345678));
    // The arguments after the bytes are the menu variant, the flash variant and the last antenna,
    // and must repeat what the images were built with.
    test::ExpectValidMenuImage(test::ReadBytes(paths[0]), 6, 4, 31);
    test::ExpectValidServiceImage(test::ReadBytes(paths[1]), 4);
    // Three entries mean that the stale file was overwritten and that no helper file stayed
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(ImageFiles, AFailedWriteNamesTheFile) {
    test::TempDir dir;
    const auto model = MakeChannelModel();
    const TReceiverImages images = BuildReceiverImages(*model, 0, SetupDefineValue(0), 31, 0);
    try {
        // The directory does not exist, so the first of the three files, Config.raw, is already
        // the one that fails.
        WriteReceiverImages(dir / "missing", images);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Config.raw"), std::string::npos) << e.what();
    }
}

TEST(CheckData, ClearsTheMenuBackgroundWhereTheFlashVariantHasNone) {
    // Runs through the whole range of the code byte, so codes above 7 are covered too; they keep
    // the background.
    for (int flash = 0; flash < 256; ++flash) {
        TMenuConfigItem menu{};
        menu.nMenuBackground = 5;
        CheckData(menu, SetupDefineValue(static_cast<std::uint8_t>(flash)));
        const bool cleared = flash == 0 || flash == 2 || flash == 3 || flash == 4;
        EXPECT_EQ(menu.nMenuBackground, cleared ? 0 : 5) << flash;
    }
}

TEST(PrepareReceiverImages, BuildsCheckedAndVerifiedImages) {
    auto model = test::ServiceModel(10);
    model->menu.nMenuBackground = 5;
    // In order: menu variant, flash variant, last antenna and the number that goes into the
    // descriptor, as the BuildReceiverImages call below shows.
    const TReceiverVariant variant{6, 4, 15, 0x12345678};
    const TPreparedImages prepared = PrepareReceiverImages(*model, variant);
    EXPECT_EQ(model->menu.nMenuBackground, 0);  // flash variant 4 has no background choice
    // Built after the preparation on purpose: PrepareReceiverImages has changed the model by now,
    // and both sets must come from the corrected data.
    const TReceiverImages built = BuildReceiverImages(*model, 6, SetupDefineValue(4), 15, 0x12345678);
    EXPECT_EQ(prepared.defines.pFlashType, 4);
    EXPECT_EQ(prepared.images.config, built.config);
    EXPECT_EQ(prepared.images.service.image, built.service.image);
    EXPECT_EQ(prepared.images.descriptor, built.descriptor);
    EXPECT_TRUE(prepared.reports.config.ok());
    EXPECT_TRUE(prepared.reports.service.ok());
    // A report without a single check would prove nothing, so the lists must also have entries.
    EXPECT_FALSE(prepared.reports.config.checks.empty());
    EXPECT_FALSE(prepared.reports.service.checks.empty());
}

// The builders never make a failing image, so the failure path is tested on planted faults.
TEST(VerifyReceiverImages, AFailedCheckIsThrownNamingTheImageAndTheCheck) {
    const auto model = test::ServiceModel(10);
    const TDefineValues d = SetupDefineValue(1);
    const TReceiverImages good = BuildReceiverImages(*model, 3, d, 31, 0);
    // Shows that the undamaged images pass, so that an exception in the loop comes from the
    // planted fault.
    EXPECT_NO_THROW(VerifyReceiverImages(good, 3, d, 31));

    struct Fault {
        const char* name;
        bool inConfig;
        std::size_t offset;
        const char* expected;
    };
    // Each fault hits a stored check value or end mark itself. The last one is the final word of
    // the first 65536-byte block, hence offset 65534.
    const Fault faults[] = {
        {"crc16", true, Eeprom::crc16, "Config.raw: BAD crc16 at 2: stored "},
        {"sealed checksum", true, Eeprom::kSealedChecksum, "Config.raw: BAD sealed checksum at 8190"},
        {"block end", false, kFlashBlockSize - 2, "Service.raw: BAD block end at 65534"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        // A fresh copy for each fault, so that damage does not add up from one round to the next.
        TReceiverImages bad = good;
        (f.inConfig ? bad.config : bad.service.image)[f.offset] ^= 0x01;
        try {
            VerifyReceiverImages(bad, 3, d, 31);
            // Records the failure without leaving the test, so the remaining faults are still
            // tried.
            ADD_FAILURE() << "no exception";
        } catch (const EImageCheck& e) {
            const std::string what = e.what();
            // rfind with start position 0 can match at the beginning of the text and nowhere else,
            // which makes this a prefix test.
            EXPECT_EQ(what.rfind("the built images fail their own checks:\n", 0), 0u) << what;
            EXPECT_NE(what.find(f.expected), std::string::npos) << what;
            EXPECT_EQ(what.find("ok  "), std::string::npos) << what;  // only the failed checks
        }
    }
}

}  // namespace
}  // namespace cv3
