/*
 * Feeds descriptor texts to the parser and checks the resulting sections or the reported fault.
 * ParseDescriptor takes the text and a base directory for relative file names, and hands back
 * either a descriptor or an error text. ReadDescriptor does the same for a file on disk, but
 * throws ETdfError with the file's path in front of the fault. The tests go from the converter's
 * own output through loosely written input to faulty input, and end with the file-based call.
 */
#include "encoder/Descriptor.h"

#include "encoder/TdfError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

// The descriptor the converter writes, line for line, for the two-block (true) or three-block layout.
std::string ConverterDescriptor(bool twoBlock) {
    // The lines the three data sections share. ADDRESS is kept apart because its value, and even
    // its spacing, differs between sections and layouts.
    const std::string data = "\tTYPE\t\t=\tflash\r\n\tCOMPRESSION\t=\tyes\r\n";
    return "[header\r\n\tID\t\t\t=\t$12345000\r\n\tE_ID\t\t=\t$12345FFF\r\n\tver\t\t\t=\t3\r\n]\r\n"
           "[Data\r\n\tFILE\t\t=\t\"Config.raw\"\r\n" + data + "\tADDRESS\t\t=   0\r\n]\r\n"
           "[Data\r\n\tFILE\t\t=\t\"Config.raw\"\r\n" + data + "\tADDRESS\t\t=\t$2000\r\n]\r\n"
           "[Data\r\n\tFILE\t\t=\t\"Service.raw\"\r\n" + data +
           (twoBlock ? "\tADDRESS\t=\t$b0000\r\n" : "\tADDRESS\t\t=   $a0000\r\n") + "]\r\n";
}

TEST(Descriptor, ReadsWhatTheConverterWritesInBothLayouts) {
    for (const bool twoBlock : {true, false}) {
        const DescriptorParse parse = ParseDescriptor(ConverterDescriptor(twoBlock), "work");
        // Has to stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(parse.descriptor) << parse.error;
        const Descriptor& d = *parse.descriptor;
        EXPECT_EQ(d.id, 0x12345000u);
        EXPECT_EQ(d.eId, 0x12345FFFu);
        EXPECT_EQ(d.ver, 3u);
        ASSERT_EQ(d.sections.size(), 3u);
        const std::uint32_t addresses[] = {0, 0x2000, twoBlock ? 0xB0000u : 0xA0000u};
        // Relative names are joined to the base directory "work" given to the parser.
        const char* files[] = {"work/Config.raw", "work/Config.raw", "work/Service.raw"};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(d.sections[i].address, addresses[i]);
            EXPECT_EQ(d.sections[i].file, std::filesystem::path(files[i]));
            EXPECT_EQ(d.sections[i].type, SectionType::Flash);
            EXPECT_TRUE(d.sections[i].compression);
        }
        EXPECT_EQ(d.sections[2].line, 12 + 6);
    }
}

TEST(Descriptor, ToleratesSpacingCaseLineEndsAndUnknownKeys) {
    // Mixes bare line feeds, blank lines, indented and unindented keys, either letter case and a
    // last line without a line end. The unknown key `vendor` has an unpaired quote, which must not
    // matter because its value is ignored.
    const DescriptorParse parse = ParseDescriptor(
        "\n  [header\nid=1\n E_ID   =\t$ffffffff  \nVER = 0\nvendor = ignored \"text\n]\n\n"
        "[data\n  file = /abs/image.bin\ncompression=No\ntype=FLASH\naddress=4294967295\nspare=1\n]",
        "base");
    ASSERT_TRUE(parse.descriptor) << parse.error;
    EXPECT_EQ(parse.descriptor->id, 1u);
    EXPECT_EQ(parse.descriptor->eId, 0xFFFFFFFFu);
    ASSERT_EQ(parse.descriptor->sections.size(), 1u);
    const DescriptorSection& s = parse.descriptor->sections[0];
    // An absolute name is kept as it is; "base" is not put in front.
    EXPECT_EQ(s.file, std::filesystem::path("/abs/image.bin"));
    EXPECT_FALSE(s.compression);
    // 4294967295 is the largest 32-bit value, here in decimal; E_ID above reaches it in
    // hexadecimal.
    EXPECT_EQ(s.address, 0xFFFFFFFFu);
}

TEST(Descriptor, ReportsTheFirstFaultWithItsLine) {
    const std::string header = "[header\nID = 1\nE_ID = 2\nver = 3\n]\n";  // lines 1-5
    const std::string data = "[Data\nFILE = \"a\"\nTYPE = flash\nADDRESS = 0\n]\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "no [header section"},
        {header, "no [Data section"},
        {data, "no [header section"},
        {"ID = 1\n", "line 1: \"ID = 1\" outside a section"},
        {"]\n", "line 1: \"]\" without an open section"},
        {"[head\n", "line 1: unknown section \"[head\""},
        {header + "[Data\nFILE = \"a\"\n", "line 6: the section opened here is not closed"},
        {header + "[Data\n[Data\n", "line 7: a new section starts before the one opened on line 6 is closed"},
        {header + header, "line 6: a second [header section"},
        {"[header\nID = 1\nE_ID = 2\n]\n", "line 4: the section opened on line 1 has no ver"},
        {header + "[Data\nFILE = \"a\"\nTYPE = flash\n]\n", "line 9: the section opened on line 6 has no ADDRESS"},
        {header + "[Data\nTYPE = flash\nADDRESS = 0\n]\n", "has no FILE"},
        {header + "[Data\nFILE = \"a\"\nADDRESS = 0\n]\n", "has no TYPE"},
        {"[header\nID\n", "line 2: expected \"key = value\", found \"ID\""},
        {"[header\n = 5\n", "line 2: a value without a key"},
        {"[header\nID = 1\nid = 2\n", "line 3: ID is given twice"},
        {"[header\nID = 0x10\n", "line 2: ID: \"0x10\" is not a 32-bit number"},
        {"[header\nID = $\n", "is not a 32-bit number"},
        {"[header\nID =\n", "is not a 32-bit number"},
        {"[header\nID = $100000000\n", "is not a 32-bit number"},
        {"[header\nID = 4294967296\n", "is not a 32-bit number"},
        {"[header\nID = -1\n", "is not a 32-bit number"},
        {"[header\nID = 12 34\n", "is not a 32-bit number"},
        {header + "[Data\nFILE = \"a\n", "line 7: FILE: the name has no closing double quote"},
        {header + "[Data\nFILE = \"\"\n", "line 7: FILE: empty name"},
        {header + "[Data\nFILE = \"a\"b\"\n", "FILE: a double quote inside the name"},
        {header + "[Data\nTYPE = eeprom\n", "line 7: unknown TYPE \"eeprom\" (expected flash)"},
        {header + "[Data\nCOMPRESSION = maybe\n", "line 7: COMPRESSION must be yes or no"},
    };
    for (const auto& c : cases) {
        const DescriptorParse parse = ParseDescriptor(c.text, ".");
        EXPECT_FALSE(parse.descriptor) << c.text;
        // The expected text may be just a part of the message, so some cases leave out the line
        // number.
        EXPECT_NE(parse.error.find(c.error), std::string::npos) << c.text << "\n-> " << parse.error;
    }
}

// The base directory is now the one holding the descriptor, and faults arrive as exceptions
// instead of in a result.
TEST(Descriptor, ReadResolvesAgainstTheDescriptorsDirectoryAndNamesTheFile) {
    test::TempDir dir;
    test::WriteText(dir / "tovix.cfg", ConverterDescriptor(true));
    const Descriptor d = ReadDescriptor(dir / "tovix.cfg");
    EXPECT_EQ(d.sections[2].file, dir / "Service.raw");

    test::WriteText(dir / "bad.cfg", "[header\nID = x\n");
    try {
        ReadDescriptor(dir / "bad.cfg");
        // Reached only if the faulty file was accepted; without it the test would pass when
        // nothing is thrown.
        FAIL();
    } catch (const ETdfError& e) {
        EXPECT_EQ(std::string(e.what()), (dir / "bad.cfg").string() + ": line 2: ID: \"x\" is not a 32-bit number "
                                                                      "(decimal, or hexadecimal after \"$\")");
    }
    // A file that cannot be opened raises the same exception type as one with a fault in its text.
    EXPECT_THROW(ReadDescriptor(dir / "missing.cfg"), ETdfError);
}

}  // namespace
}  // namespace cv3
