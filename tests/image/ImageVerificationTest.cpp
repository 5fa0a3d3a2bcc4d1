/*
 * Checks that flipping one bit of a built EEPROM or flash image makes verification report the
 * affected checks by name and offset, and no others. Each case builds a fresh image, confirms that
 * it verifies, flips the bit and compares the list from Bad with the expected one. Whole vectors
 * are compared, so the order in which the report gives its mismatches matters too. The last test
 * passes images of the wrong size, for which the size check alone is reported.
 */
#include "image/ImageVerification.h"

#include "support/ImageTestModels.h"
#include "support/RecordingMessageSink.h"
#include "image/MenuConfigImage.h"
#include "image/ServiceConfigImage.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cv3 {
namespace {

using Image = std::vector<std::uint8_t>;

// Joins name and offset into one string, such as "crc16 at 2", so a failed comparison prints
// readable text; the stored and expected values are left out.
std::vector<std::string> Bad(const TImageReport& report) {
    std::vector<std::string> names;
    for (const TImageCheck& c : report.Mismatches()) names.push_back(c.name + " at " + std::to_string(c.offset));
    return names;
}

TEST(ImageVerification, AChangedEepromByteIsReportedByNameAndOffset) {
    const auto model = test::MenuModel();
    struct Case {
        int menu, flash, lastAntenna;
        std::size_t changed;
        std::vector<std::string> expected;
    };
    // Several offsets sit at the edge of a covered range. With menu 3, crc16 no longer covers byte
    // 96, while with menu 6 it still covers byte 111. With last antenna 15 the antenna crc covers
    // 448 bytes from 2836, so index 447 breaks it and index 448 breaks only the sealed checksum.
    const Case cases[] = {
        {3, 0, 31, 5, {"crc16 at 2", "sealed checksum at 8190"}},
        {3, 0, 31, 96, {"sealed checksum at 8190"}},  // behind the 92 bytes under crc16
        {6, 0, 31, 111, {"crc16 at 2", "sealed checksum at 8190"}},
        {3, 0, 31, 8149, {"picture crc at 8144", "sealed checksum at 8190"}},
        {3, 0, 31, 8156, {"uhf crc at 8152", "sealed checksum at 8190"}},
        {3, 0, 31, 8183, {"time crc at 8160", "sealed checksum at 8190"}},
        {3, 1, 31, 2092, {"antenna marker at 2092", "sealed checksum at 8190"}},
        {3, 2, 15, 2836 + 447, {"antenna crc at 2834", "sealed checksum at 8190"}},
        {3, 2, 15, 2836 + 448, {"sealed checksum at 8190"}},
        {3, 0, 31, 8191, {"sealed checksum at 8190"}},
    };
    for (const Case& c : cases) {
        const TDefineValues d = SetupDefineValue(static_cast<std::uint8_t>(c.flash));
        Image image = MakeMenuConfigRawData(model->menu, model->antennas, static_cast<std::uint8_t>(c.menu), d,
                                            c.lastAntenna);
        // Without this check, a mismatch already there before the flip would be taken for its
        // effect.
        ASSERT_TRUE(VerifyMenuConfigImage(image, static_cast<std::uint8_t>(c.menu), d, c.lastAntenna).ok());
        image[c.changed] ^= 0x01;
        EXPECT_EQ(Bad(VerifyMenuConfigImage(image, static_cast<std::uint8_t>(c.menu), d, c.lastAntenna)), c.expected)
            << "byte " << c.changed;
    }
}

TEST(ImageVerification, AChangedFlashByteIsReportedByNameAndOffset) {
    RecordingMessageSink sink;
    // Declared after sink, so it is destroyed first and does not outlive the object it refers to.
    ScopedMessageSink guard(sink);
    const auto model = test::ServiceModel(40);
    struct Case {
        int flash;
        std::size_t changed;
        std::vector<std::string> expected;
    };
    const TDefineValues d0 = SetupDefineValue(0);
    const TDefineValues d6 = SetupDefineValue(6);
    const std::size_t ctl0 = d0.CTL_BLK_OFFSET, ctl6 = d6.CTL_BLK_OFFSET;
    // A change inside the ctl block also shows as a difference from its copy, 64 KiB further on.
    const Case cases[] = {
        {0, ctl0 + 20 + 5, {"flag record checksum at 196608"}},
        {0, ctl0 + 20 + 1192 + 1, {"descriptor record checksum at 196610"}},
        {0, ctl0 + d0.CTL_RADIOLIST_OFFSET + 8003, {"service lists checksum at 196612"}},
        {0, ctl0 + d0.CTL_PRVLIST_OFFSET, {"provider list checksum at 196614"}},
        {0, ctl0 + d0.CTL_NETLIST_OFFSET + 2003, {"network list checksum at 196616"}},
        {0, ctl0 + d0.CTL_TSLIST_OFFSET + 4, {"ts list checksum at 196618"}},
        {0, ctl0 + d0.CTL_FAV_OFFSET + 407, {"favourite lists checksum at 196620"}},
        {6, ctl6 + d6.CTL_FAV_OFFSET + 1631, {"favourite lists checksum at 262156"}},
        {0, ctl0 + 14, {}},  // zero bytes under no checksum
        {0, 0x3FFFE, {}},    // the two-block ctl block ends in the fourth block-end mark
        {6, ctl6 + 0x10000 + 100, {"ctl copy at 327780"}},
        {0, 0x1FFFE, {}},
        {6, 0x3FFFF, {}},
        {0, 100, {}},  // a service record: no checksum covers it
    };
    for (const Case& c : cases) {
        const TDefineValues d = SetupDefineValue(static_cast<std::uint8_t>(c.flash));
        Image image = MakeServiceConfigRawData(*model, d).image;
        ASSERT_TRUE(VerifyServiceConfigImage(image, d).ok());
        image[c.changed] ^= 0x01;
        std::vector<std::string> expected = c.expected;
        // The copy is compared byte for byte with the block, so the mismatch appears at the
        // mirrored offset. A flip in the copy itself falls outside this range and has its mismatch
        // written in the table: 262144 + 65536 + 100 = 327780.
        if (c.changed >= d.CTL_BLK_OFFSET && c.changed < d.CTL_BLK_OFFSET + 0x10000)
            expected.push_back("ctl copy at " + std::to_string(c.changed + 0x10000));
        // The mark is two bytes long and reported at its even start, so byte 0x3FFFF gives 262142.
        // For byte 0x3FFFE of variant 0 both conditions hold, and the copy mismatch has to come
        // first.
        if (c.changed % 0x10000 >= 0xFFFE && c.changed < 0x40000)
            expected.push_back("block end at " + std::to_string(c.changed & ~std::size_t{1}));
        EXPECT_EQ(Bad(VerifyServiceConfigImage(image, d)), expected) << "byte " << c.changed;
    }
}

TEST(ImageVerification, AnImageOfTheWrongSizeIsReportedAndNotReadPastItsEnd) {
    const TDefineValues d1 = SetupDefineValue(1);
    const Image shortFlash(0x50000, 0);
    const TImageReport flash = VerifyServiceConfigImage(shortFlash, d1);
    // A single check shows that verification ended at the size; it also has to hold before
    // checks[0] is read below.
    ASSERT_EQ(flash.checks.size(), 1u);
    EXPECT_EQ(Bad(flash), std::vector<std::string>{"image size at 0"});
    EXPECT_EQ(flash.checks[0].stored, 0x50000u);
    EXPECT_EQ(flash.checks[0].expected, 0x60000u);
    EXPECT_EQ(Bad(VerifyMenuConfigImage(Image(100, 0), 0, d1, 31)), std::vector<std::string>{"image size at 0"});
    EXPECT_NE(flash.Describe().find("BAD image size at 0: stored 0x50000, expected 0x60000"), std::string::npos);
}

}  // namespace
}  // namespace cv3
