/*
 * Runs `cv3 images` on TNF files written to a temporary directory and checks the exit code, the
 * messages and the files left behind. For 56 pairs of menu and flash variant, the test also builds
 * the images in its own process from the same input and compares them byte for byte, so both sides
 * need the same variants, last antenna and system id. The remaining tests cover a rejected header,
 * an output file that already exists and a list longer than the image can hold.
 */
#include "support/ImageTestModels.h"
#include "image/CfgDescriptor.h"
#include "image/ReceiverImages.h"
#include "channel/TnfReader.h"
#include "channel/TnfWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// A channel list with menu settings, antennas and `services` services, as a TNF file in `dir`.
fs::path WriteChannelList(const test::TempDir& dir, int services) {
    // The services come from one model and the menu settings and antennas from another; they must
    // be joined before saving, because the command gets nothing but this file.
    auto model = test::ServiceModel(services);
    const auto menu = test::MenuModel();
    model->menu = menu->menu;
    model->antennas = menu->antennas;
    SaveDataFile(*model, dir / "in.tnf");
    return dir / "in.tnf";
}

TEST(ImagesCommand, WritesVerifiedImagesForEveryMenuAndFlashVariant) {
    test::TempDir dir;
    const fs::path input = WriteChannelList(dir, 60);
    for (int menu = 0; menu <= 6; ++menu)
        for (int flash = 0; flash <= 7; ++flash) {
            SCOPED_TRACE("menu " + std::to_string(menu) + ", flash " + std::to_string(flash));
            // An output directory for each pair, such as out37 for menu 3 and flash 7, keeps a run
            // from meeting the files of an earlier one, which it would refuse to replace without
            // --force.
            const fs::path out = dir / ("out" + std::to_string(menu) + std::to_string(flash));
            // Odd flash variants run with 16 antennas and even ones with 32, so both counts are
            // covered without doubling the runs.
            const int antennas = flash % 2 ? 16 : 32;
            const auto r = test::RunCv3({"images", input.string(), "-o", out.string(), "--menu", std::to_string(menu),
                                         "--flash", std::to_string(flash), "--antennas", std::to_string(antennas),
                                         "--system-id", "0x12345678"});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(r.out.find("verified: "), std::string::npos) << r.out;

            // The expected images start from the file read back, not from the model in memory, so
            // they begin with the same data as the command.
            auto model = MakeChannelModel();
            ASSERT_TRUE(ReadTnfFile(input, *model).ok());
            const TDefineValues d = SetupDefineValue(static_cast<std::uint8_t>(flash));
            // CheckData can change the menu settings to suit the flash variant, so it has to come
            // before the images are built.
            CheckData(model->menu, d);
            // The builder takes the index of the last antenna, not the count: 16 antennas give 15.
            const int last = antennas == 16 ? 15 : 31;
            const TReceiverImages expected = BuildReceiverImages(*model, static_cast<std::uint8_t>(menu), d, last,
                                                                 0x12345678);
            const auto config = test::ReadBytes(out / "Config.raw");
            const auto service = test::ReadBytes(out / "Service.raw");
            // The comparison below would also pass if the builder were wrong in both processes;
            // these two checks look at the images themselves.
            test::ExpectValidMenuImage(config, static_cast<std::uint8_t>(menu), static_cast<std::uint8_t>(flash), last);
            test::ExpectValidServiceImage(service, static_cast<std::uint8_t>(flash));
            EXPECT_EQ(config, expected.config);
            EXPECT_EQ(service, expected.service.image);
            EXPECT_EQ(test::ReadText(out / "tovix.cfg"), MakeCFGFile(d, 0x12345678));
        }
}

TEST(ImagesCommand, AWrongHeaderWritesNothing) {
    test::TempDir dir;
    test::WriteText(dir / "bad.tnf", "[SOMETHING ELSE]\r\n[SERVICE]\r\n");
    const auto r = test::RunCv3({"images", (dir / "bad.tnf").string(), "-o", (dir / "out").string(), "--menu",
                                 "3", "--flash", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Corrupt data table.."), std::string::npos) << r.err;
    // Not even the output directory may be created for an input that is rejected.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(ImagesCommand, ExistingFilesAreKeptWithoutForce) {
    test::TempDir dir;
    const fs::path input = WriteChannelList(dir, 3);
    fs::create_directory(dir / "out");
    // Only one of the output files exists beforehand. That Config.raw is still absent after the
    // refusal shows that the command did not write it before it came upon tovix.cfg.
    test::WriteText(dir / "out" / "tovix.cfg", "keep");
    const std::vector<std::string> args = {"images", input.string(), "-o", (dir / "out").string(), "--menu", "0",
                                           "--flash", "0"};
    const auto refused = test::RunCv3(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("tovix.cfg"), std::string::npos) << refused.err;
    EXPECT_EQ(test::ReadText(dir / "out" / "tovix.cfg"), "keep");
    EXPECT_FALSE(fs::exists(dir / "out" / "Config.raw"));

    auto forced = args;
    forced.push_back("--force");
    EXPECT_EQ(test::RunCv3(forced).exitCode, 0);
    EXPECT_NE(test::ReadText(dir / "out" / "tovix.cfg"), "keep");
}

TEST(ImagesCommand, TheOverLimitWarningIsShownOnceAndTheCountsReported) {
    test::TempDir dir;
    // Three services more than the 2000 entries that flash variant 0 takes, so two TV services and
    // one radio service are left out.
    const fs::path input = WriteChannelList(dir, 2003);
    const auto r = test::RunCv3({"images", input.string(), "-o", (dir / "out").string(), "--menu", "3", "--flash",
                                 "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string warning = "cv3: warning: A number of channels is over. some channels will be excluded.";
    const auto first = r.err.find(warning);
    EXPECT_NE(first, std::string::npos) << r.err;
    // If the warning is missing, `first` is npos and first + 1 wraps to 0; this search then finds
    // nothing and passes, and the check above reports the failure.
    EXPECT_EQ(r.err.find(warning, first + 1), std::string::npos);
    // Entries 0 ... 1999 stay: 1334 TV and 666 radio services of 1336 and 667.
    EXPECT_NE(r.out.find("1334 of 1336 TV and 666 of 667 radio services"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace cv3
