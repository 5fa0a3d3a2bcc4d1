#include "image/ReceiverImages.h"

#include "support/ImageTestModels.h"
#include "image/CfgDescriptor.h"
#include "support/TestSupport.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

TEST(ImageFiles, TheThreeFilesAreWrittenWholeUnderOneSpelling) {
    test::TempDir dir;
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
    test::ExpectValidMenuImage(test::ReadBytes(paths[0]), 6, 4, 31);
    test::ExpectValidServiceImage(test::ReadBytes(paths[1]), 4);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(ImageFiles, AFailedWriteNamesTheFile) {
    test::TempDir dir;
    const auto model = MakeChannelModel();
    const TReceiverImages images = BuildReceiverImages(*model, 0, SetupDefineValue(0), 31, 0);
    try {
        WriteReceiverImages(dir / "missing", images);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Config.raw"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace cv3
