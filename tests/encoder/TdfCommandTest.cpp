// cv3 tdf info and cv3 tdf extract on download files.
#include "encoder/DownloadFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

// Builds a fresh good.tdf for each test from two 8 KiB config sections and one 0x50000-byte
// service section, all compressed. The tests keep the plain bytes so that extracted files can be
// compared with them.
class TdfCommand : public testing::Test {
protected:
    void SetUp() override {
        config_.assign(8192, 0x11);
        service_.assign(0x50000, 0xFF);
        // Mostly 0xFF, with every 97th byte set to the low byte of its index: 0 at index 0, 0x61
        // at 97, 0x23 at 291. The section compresses well, yet misplaced data would show in a
        // comparison.
        for (std::size_t i = 0; i < service_.size(); i += 97) service_[i] = static_cast<std::uint8_t>(i);
        // The two config sections adjoin: 8192 bytes from address 0 end where 0x2000 begins.
        // Sections are numbered from 1 in messages, so the service data at 0xB0000 is section 3.
        test::WriteBytes(dir_ / "good.tdf", BuildDownloadFile(0x12345000, 0x12345FFF, 3,
                                                              {{0x0, SectionType::Flash, true, config_},
                                                               {0x2000, SectionType::Flash, true, config_},
                                                               {0xB0000, SectionType::Flash, true, service_}}));
    }

    test::TempDir dir_;
    std::vector<std::uint8_t> config_;
    std::vector<std::uint8_t> service_;
};

TEST_F(TdfCommand, InfoPrintsHeaderAndSectionsAndVerifies) {
    const test::CommandResult r = test::RunCv3({"tdf", "info", (dir_ / "good.tdf").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* text : {"ID    $12345000", "E_ID  $12345FFF", "ver   3", "3 sections", "$b0000", "LZHUF",
                             "checksums: ok"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

TEST_F(TdfCommand, InfoCatchesACorruptedFile) {
    std::vector<std::uint8_t> bytes = test::ReadBytes(dir_ / "good.tdf");
    // One flipped bit has to give two errors, for the whole file and for section 3, so info must
    // go on checking after the first mismatch.
    bytes[bytes.size() - 10] ^= 0x40;  // inside the last body
    test::WriteBytes(dir_ / "bad.tdf", bytes);
    test::CommandResult r = test::RunCv3({"tdf", "info", (dir_ / "bad.tdf").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cv3: error: file checksum mismatch"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cv3: error: section 3 (flash $b0000): stored bytes checksum mismatch"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("checksums: ok"), std::string::npos);

    // The earlier flip is still in `bytes`, so this file is damaged in two places and just the
    // header message is looked for.
    bytes[9] ^= 1;  // inside the header
    test::WriteBytes(dir_ / "bad.tdf", bytes);
    r = test::RunCv3({"tdf", "info", (dir_ / "bad.tdf").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("header checksum mismatch"), std::string::npos) << r.err;
}

TEST_F(TdfCommand, ExtractWritesEachSectionByAddress) {
    // The relative "out" is resolved against the working directory passed as the second argument.
    // Output names are the section addresses in lower-case hex without a prefix, so 0xB0000
    // becomes b0000.bin.
    const test::CommandResult r = test::RunCv3({"tdf", "extract", (dir_ / "good.tdf").string(), "-o", "out"}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadBytes(dir_ / "out/0.bin"), config_);
    EXPECT_EQ(test::ReadBytes(dir_ / "out/2000.bin"), config_);
    EXPECT_EQ(test::ReadBytes(dir_ / "out/b0000.bin"), service_);

    // The outputs of the first run are still there, so any of them can cause the refusal. The
    // changed text shows that 2000.bin survives a refused run and is replaced under --force.
    test::WriteText(dir_ / "out/2000.bin", "mine");
    EXPECT_EQ(test::RunCv3({"tdf", "extract", "good.tdf", "-o", "out"}, dir_.path()).exitCode, 1);
    EXPECT_EQ(test::ReadText(dir_ / "out/2000.bin"), "mine");
    EXPECT_EQ(test::RunCv3({"tdf", "extract", "good.tdf", "-o", "out", "--force"}, dir_.path()).exitCode, 0);
    EXPECT_EQ(test::ReadBytes(dir_ / "out/2000.bin"), config_);
}

}  // namespace
}  // namespace cv3
