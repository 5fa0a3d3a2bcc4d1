/*
 * Builds download files in memory and on disk and checks that they read back as written and that
 * damage is noticed. BuildDownloadFile turns section inputs into bytes. Parse checks the header,
 * the section table and the length, while Verify lists faults found in the checksums of the whole
 * file and its bodies. The same bytes are also read through the header, table and section
 * functions one after another, since each step supplies the sizes for the next. EncodeDownloadFile
 * goes from a descriptor file to an output file.
 */
#include "encoder/DownloadFile.h"

#include "encoder/DownloadFileWriter.h"
#include "encoder/TdfError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace cv3 {
namespace {

// Repeatable test data, reduced to a byte: with seed 1, index 40 gives 1 + 280 + 3 = 284, stored
// as 28. The i / 13 term keeps the data from simply repeating every 256 bytes.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 13);
    return bytes;
}

// Two stored sections: three bytes at $10 and one at $20.
std::vector<std::uint8_t> SmallFile() {
    return BuildDownloadFile(0x12345000, 0x12345FFF, 3,
                             {{0x10, SectionType::Flash, false, {0xAA, 0xBB, 0xCC}},
                              {0x20, SectionType::Flash, false, {0xDD}}});
}

TEST(DownloadFile, LayoutOfASmallFileByteForByte) {
    // The example of docs/download-file.md.
    const std::vector<std::uint8_t> expected = {
        0x54, 0x44, 0x46, 0x1A, 0x00, 0x01, 0x00, 0x02,  // magic, version 1, 2 sections
        0x12, 0x34, 0x50, 0x00, 0x12, 0x34, 0x5F, 0xFF,  // ID, E_ID
        0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x68,  // ver 3, file size 104
        0x49, 0xCB, 0x7D, 0xE6, 0x62, 0xD8, 0xA5, 0xE4,  // table CRC, header CRC
        0x00, 0x00, 0x00, 0x10, 0x01, 0x00, 0x00, 0x00,  // entry 1: $10, flash, stored
        0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x03,  //   offset 96, 3 bytes
        0x00, 0x00, 0x00, 0x03, 0xBE, 0x4D, 0xF8, 0x4C,  //   stored 3, original CRC
        0xBE, 0x4D, 0xF8, 0x4C, 0x00, 0x00, 0x00, 0x00,  //   stored CRC, reserved
        0x00, 0x00, 0x00, 0x20, 0x01, 0x00, 0x00, 0x00,  // entry 2: $20, flash, stored
        0x00, 0x00, 0x00, 0x63, 0x00, 0x00, 0x00, 0x01,  //   offset 99, 1 byte
        0x00, 0x00, 0x00, 0x01, 0x2A, 0x60, 0x41, 0xE4,  //   stored 1, original CRC
        0x2A, 0x60, 0x41, 0xE4, 0x00, 0x00, 0x00, 0x00,  //   stored CRC, reserved
        0xAA, 0xBB, 0xCC, 0xDD,                          // bodies
        0x2F, 0x16, 0x88, 0xBA,                          // CRC-32 of everything before
    };
    EXPECT_EQ(SmallFile(), expected);
}

TEST(DownloadFile, RoundTripWholeAndPieceByPiece) {
    // The first two sections hold the same bytes, once compressed and once stored. The third is
    // one long run of 0xFF, and the last is empty, which must survive the round trip too.
    const std::vector<TdfSectionInput> inputs = {
        {0x0, SectionType::Flash, true, Pattern(8192, 1)},
        {0x2000, SectionType::Flash, false, Pattern(8192, 1)},
        {0xB0000, SectionType::Flash, true, std::vector<std::uint8_t>(327680, 0xFF)},
        {0x400000, SectionType::Flash, false, {}},
    };
    const std::vector<std::uint8_t> bytes = BuildDownloadFile(7, 8, 9, inputs);

    const DownloadFile file = DownloadFile::Parse(bytes);
    EXPECT_EQ(file.header().id, 7u);
    EXPECT_EQ(file.header().eId, 8u);
    EXPECT_EQ(file.header().ver, 9u);
    EXPECT_EQ(file.header().fileSize, bytes.size());
    ASSERT_EQ(file.sections().size(), inputs.size());
    // Verify returns a list of faults, so empty means that all checks passed.
    EXPECT_TRUE(file.Verify().empty());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(file.sections()[i].address, inputs[i].address);
        EXPECT_EQ(file.sections()[i].compressed, inputs[i].compress);
        EXPECT_EQ(file.SectionBytes(i), inputs[i].bytes);
    }
    // 327680 equal bytes must shrink to under 10000, which shows that compression really took
    // place.
    EXPECT_LT(file.sections()[2].storedSize, 10000u);

    // A receiver's way: the header, then the table, then each body by offset and size.
    const std::span<const std::uint8_t> all(bytes);
    // The order matters: the header is parsed from its fixed size alone, and then tells how long
    // the table is.
    const TdfHeader header = ParseTdfHeader(all.first(kTdfHeaderSize));
    const std::vector<TdfSection> sections =
        ParseTdfSectionTable(header, all.subspan(kTdfHeaderSize, header.TableSize()));
    for (std::size_t i = 0; i < sections.size(); ++i)
        EXPECT_EQ(RestoreTdfSection(sections[i], all.subspan(sections[i].offset, sections[i].storedSize)),
                  inputs[i].bytes);
}

// Any single changed byte is caught, either by parsing or by verifying.
TEST(DownloadFile, EveryChangedByteIsCaught) {
    const std::vector<std::uint8_t> good =
        BuildDownloadFile(1, 2, 3, {{0x0, SectionType::Flash, true, Pattern(300, 5)},
                                    {0x1000, SectionType::Flash, false, Pattern(40, 9)}});
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> bad = good;
        bad[i] ^= 0x01;
        // Damage may show in either of two ways: Parse throws, which the empty handler accepts as
        // caught, or Verify returns at least one fault.
        try {
            EXPECT_FALSE(DownloadFile::Parse(bad).Verify().empty()) << "byte " << i;
        } catch (const ETdfError&) {
        }
    }
}

TEST(DownloadFile, NamesTheDamage) {
    const std::vector<std::uint8_t> good = SmallFile();
    // Returns the message Parse fails with, or "" when it accepts the bytes, so that an unexpected
    // success shows up as a failed comparison.
    const auto parseError = [](std::vector<std::uint8_t> bytes) -> std::string {
        try {
            DownloadFile::Parse(std::move(bytes));
        } catch (const ETdfError& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(parseError({}), "not a download file: 0 bytes, shorter than its header");
    std::vector<std::uint8_t> bad = good;
    bad[0] = 'X';
    EXPECT_EQ(parseError(bad), "not a download file: wrong magic");
    bad = good;
    // Low byte of the version. The header's checksum no longer fits either, yet the version is
    // what must be reported, so it has to be checked first.
    bad[5] = 2;
    EXPECT_EQ(parseError(bad), "download file format version 2 is not supported");
    bad = good;
    // Byte 9 lies in the ID, which the header checksum covers.
    bad[9] ^= 1;
    EXPECT_EQ(parseError(bad).substr(0, 25), "header checksum mismatch ");
    bad = good;
    // Byte 40 is 8 bytes into the first table entry, which starts at 32.
    bad[40] ^= 1;
    EXPECT_EQ(parseError(bad).substr(0, 32), "section table checksum mismatch ");
    bad = good;
    bad.pop_back();
    EXPECT_EQ(parseError(bad), "the file is 103 bytes long, its header says 104");

    bad = good;
    bad[96] ^= 1;  // first body byte
    // Parse accepts a damaged body, and Verify reports it twice: for the whole file, and for the
    // section that holds the byte. Sections are counted from 1 in the text.
    EXPECT_EQ(DownloadFile::Parse(bad).Verify(),
              (std::vector<std::string>{"file checksum mismatch (stored $2F1688BA, computed $97AAEFDF)",
                                        "section 1 (flash $10): stored bytes checksum mismatch (stored $BE4DF84C, "
                                        "computed $BF8F927B)"}));
}

TEST(DownloadFile, WriterRefusesWhatAReaderCouldNotPlace) {
    EXPECT_THROW(BuildDownloadFile(0, 0, 0, {}), ETdfError);
    // The first image covers $1000 to $10FF, so the second shares exactly its last byte.
    const std::vector<TdfSectionInput> overlapping = {{0x1000, SectionType::Flash, false, Pattern(0x100, 0)},
                                                      {0x10FF, SectionType::Flash, false, Pattern(1, 0)}};
    try {
        BuildDownloadFile(0, 0, 0, overlapping);
        FAIL();
    } catch (const ETdfError& e) {
        EXPECT_STREQ(e.what(), "the images for flash $1000 and $10ff overlap");
    }
    // Two images at one address are refused even when both are empty.
    EXPECT_THROW(BuildDownloadFile(0, 0, 0, {{5, SectionType::Flash, false, {}}, {5, SectionType::Flash, false, {}}}),
                 ETdfError);
    // At the last 32-bit address one byte still fits, as the next line shows; a second would pass
    // the end of the range.
    EXPECT_THROW(BuildDownloadFile(0, 0, 0, {{0xFFFFFFFF, SectionType::Flash, false, {1, 2}}}), ETdfError);
    EXPECT_NO_THROW(BuildDownloadFile(0, 0, 0, {{0xFFFFFFFF, SectionType::Flash, false, {1}}}));
}

TEST(DownloadFile, EncodeWritesAtomicallyAndKeepsTheOldOutputOnFailure) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", Pattern(100, 3));
    test::WriteText(dir / "d.cfg",
                    "[header\nID=1\nE_ID=2\nver=3\n]\n[Data\nFILE=\"a.raw\"\nTYPE=flash\nCOMPRESSION=yes\nADDRESS=$40\n]\n");
    EncodeDownloadFile(dir / "d.cfg", dir / "out.tdf");
    const DownloadFile file = DownloadFile::Read(dir / "out.tdf");
    EXPECT_EQ(file.SectionBytes(0), Pattern(100, 3));

    std::filesystem::remove(dir / "a.raw");
    test::WriteText(dir / "old.tdf", "old");
    try {
        EncodeDownloadFile(dir / "d.cfg", dir / "old.tdf");
        FAIL();
    } catch (const ETdfError& e) {
        EXPECT_NE(std::string(e.what()).find("d.cfg: line 6: cannot read"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadText(dir / "old.tdf"), "old");
    // Counts what is left in the directory, so that a temporary file forgotten by the successful
    // or the failed run would show.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 3u);  // d.cfg, out.tdf, old.tdf: no temporary file left
}

}  // namespace
}  // namespace cv3
