/*
 * Compares the text from MakeCFGFile with a literal template, tabs, spaces and CRLF included. The
 * flash number goes through SetupDefineValue and decides the address line of the service section,
 * while the system ID supplies the two header IDs.
 */
#include "image/CfgDescriptor.h"

#include <gtest/gtest.h>

#include <string>

namespace cv3 {
namespace {

// The service address is passed as a whole line, because its spacing varies along with its value.
std::string Expected(const std::string& id, const std::string& eid, const std::string& serviceAddress) {
    return "[header\r\n"
           "\tID\t\t\t=\t$" + id + "\r\n"
           "\tE_ID\t\t=\t$" + eid + "\r\n"
           "\tver\t\t\t=\t3\r\n"
           "]\r\n"
           "[Data\r\n"
           "\tFILE\t\t=\t\"Config.raw\"\r\n"
           "\tTYPE\t\t=\tflash\r\n"
           "\tCOMPRESSION\t=\tyes\r\n"
           "\tADDRESS\t\t=   0\r\n"
           "]\r\n"
           "[Data\r\n"
           "\tFILE\t\t=\t\"Config.raw\"\r\n"
           "\tTYPE\t\t=\tflash\r\n"
           "\tCOMPRESSION\t=\tyes\r\n"
           "\tADDRESS\t\t=\t$2000\r\n"
           "]\r\n"
           "[Data\r\n"
           "\tFILE\t\t=\t\"Service.raw\"\r\n"
           "\tTYPE\t\t=\tflash\r\n"
           "\tCOMPRESSION\t=\tyes\r\n" + serviceAddress + "\r\n"
           "]\r\n";
}

// The two lines differ in whitespace too: one tab before the equals sign and a tab after it here,
// two tabs and three spaces below. Tidying either breaks the exact match.
const std::string kTwoBlock = "\tADDRESS\t=\t$b0000";
const std::string kThreeBlock = "\tADDRESS\t\t=   $a0000";

TEST(CfgDescriptor, TextMatchesCharacterForCharacter) {
    struct Case {
        // An int prints as a number in the failure message, where a std::uint8_t would print as a
        // character.
        int flash;
        std::uint32_t systemId;
        std::string id, eid, serviceAddress;
    };
    // ID is the system ID with its low 12 bits cleared and E_ID has them set: 0x12345678 gives
    // 12345000 and 12345FFF. Flash 0, 2, 3 and 5 take the $b0000 line; 1, 4, 6, 7 and 200 take
    // $a0000.
    const Case cases[] = {
        {0, 0x12345678, "12345000", "12345FFF", kTwoBlock}, {5, 0, "00000000", "00000FFF", kTwoBlock},
        {2, 0xFFFFFFFF, "FFFFF000", "FFFFFFFF", kTwoBlock}, {3, 0x00ABCDEF, "00ABC000", "00ABCFFF", kTwoBlock},
        {4, 0x12345678, "12345000", "12345FFF", kThreeBlock}, {1, 1, "00000000", "00000FFF", kThreeBlock},
        {6, 0, "00000000", "00000FFF", kThreeBlock}, {7, 0, "00000000", "00000FFF", kThreeBlock},
        {200, 0xA0B0C0D0, "A0B0C000", "A0B0CFFF", kThreeBlock},
    };
    for (const Case& c : cases) {
        const std::string text = MakeCFGFile(SetupDefineValue(static_cast<std::uint8_t>(c.flash)), c.systemId);
        EXPECT_EQ(text, Expected(c.id, c.eid, c.serviceAddress)) << "flash " << c.flash;
        std::size_t lines = 0;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
        // Five header lines plus three data sections of six lines make 23.
        EXPECT_EQ(lines, 23u);
    }
}

TEST(CfgDescriptor, NamesAreWrittenAsGiven) {
    const std::string text = MakeCFGFile(SetupDefineValue(0), 0, "a.raw", "b.raw");
    EXPECT_NE(text.find("\tFILE\t\t=\t\"a.raw\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tFILE\t\t=\t\"b.raw\"\r\n"), std::string::npos);
    // The first name stands in two sections, and find stops at one; the absence of the default
    // name shows that both were replaced.
    EXPECT_EQ(text.find("Config.raw"), std::string::npos);
}

}  // namespace
}  // namespace cv3
