// The TNF reader: fields, numbers, records with their guards and fallbacks, the file's tolerances.
#include "channel/TnfReader.h"

#include "channel/TnfTestSupport.h"
#include "support/RecordingMessageSink.h"
#include "support/TestSupport.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <optional>

namespace cv3 {
namespace {

using test::ReadTnf;
using test::TnfText;
using test::WrittenRecord;
using Kind = RecordingMessageSink::Message::Kind;

// The function takes the line by reference and moves it past the field and one TAB, so repeated
// calls walk through a record. An empty or blank field comes back as "0", which is why missing
// numeric fields further down read as 0.
TEST(GetItemFromString, TakesTheNextFieldOffTheLine) {
    struct Case {
        std::string line, field, rest;
    };
    // Trimming happens only when a TAB follows the field; the last field of a line keeps its
    // blanks. "a\t\tb" loses a single TAB, so the next call would see an empty field and return
    // "0". The last case passes its length of 4 because the NUL would otherwise end the string;
    // the NUL is then trimmed like other control characters.
    const Case cases[] = {
        {"", "0", ""},
        {"abc", "abc", ""},
        {"  abc  ", "  abc  ", ""},        // no TAB: untrimmed
        {"   ", "0", ""},                  // no TAB, blank: "0"
        {" a b \tnext", "a b", "next"},    // trimmed at both ends
        {"\tnext", "0", "next"},           // empty field
        {" \x01\x1f \ta", "0", "a"},       // control characters are trimmed too
        {"a\t\tb", "a", "\tb"},
        {std::string("x\0\t1", 4), "x", "1"},
    };
    for (const Case& c : cases) {
        // A fresh view for each case: the call shortens the view, while c.line stays whole for the
        // failure messages.
        std::string_view line = c.line;
        EXPECT_EQ(GetItemFromString(line), c.field) << "line '" << c.line << "'";
        EXPECT_EQ(line, c.rest) << "line '" << c.line << "'";
    }
}

TEST(TnfStrToInt, ConvertsDecimalAndHexadecimal) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> value;  // nothing: conversion error
    };
    // Leading blanks are accepted, but not a TAB, and nothing may trail the number. The
    // hexadecimal prefixes are $, x and 0x, in lower case only and without a sign, while the
    // digits may have either case. Hexadecimal covers 32 bits and is taken as two's complement, so
    // $FFFFFFFF gives -1 where decimal 2147483648 already fails. Leading zeros don't count towards
    // the width: $0000000000FF is 255.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"  42", 42},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$1F", 31},
        {"$1f", 31},
        {"x1F", 31},
        {"0x1F", 31},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$0000000000FF", 255},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"X", std::nullopt},
        {"0X", std::nullopt},
        {"0X1F", std::nullopt},
        {"X1F", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-$1F", std::nullopt},
        {"+x1", std::nullopt},
        {"$100000000", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"42 ", std::nullopt},
        {"\t42", std::nullopt},
        {"- 1", std::nullopt},
        {"--1", std::nullopt},
        {"1e3", std::nullopt},
        {"$1G", std::nullopt},
        {"TRUE", std::nullopt},
    };
    for (const Case& c : cases) {
        if (c.value) {
            EXPECT_EQ(TnfStrToInt(c.text, 1), *c.value) << "'" << c.text << "'";
        } else {
            EXPECT_THROW(TnfStrToInt(c.text, 1), EConvertError) << "'" << c.text << "'";
        }
    }
}

// The accepted decimal range runs from -2147483648 to 4294967295, and negative values wrap: -1
// becomes 4294967295. The two throwing cases lie just one step outside either end.
TEST(TnfStrToUInt32, AcceptsTheFullUnsignedRangeInDecimal) {
    EXPECT_EQ(TnfStrToUInt32("4294967295", 1), 4294967295u);
    EXPECT_EQ(TnfStrToUInt32("2147483648", 1), 2147483648u);
    EXPECT_EQ(TnfStrToUInt32("-1", 1), 0xFFFFFFFFu);
    EXPECT_EQ(TnfStrToUInt32("$FFFFFFFF", 1), 0xFFFFFFFFu);
    EXPECT_THROW(TnfStrToUInt32("4294967296", 1), EConvertError);
    EXPECT_THROW(TnfStrToUInt32("-2147483649", 1), EConvertError);
}

TEST(EConvertError, NamesTheTextAndTheLine) {
    try {
        ReadTnf(TnfText("[TS]\r\n0\t0\t11778\t27500\t0X\t0\t1\t1\r\n"));
        // Reached only if nothing was thrown; without it a reader that accepted 0X would pass the
        // test.
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'0X' is not a valid integer value (line 3)");
        EXPECT_EQ(e.line(), 3);
    }
}

// One record line in, the record as the writer puts it out (its fields, canonically) out.
struct RecordCase {
    const char* note;
    std::string section;
    std::string line;
    std::string record;  // kConversionError: the line does not convert
    int slot = 0;        // which record of the section to look at (antennas: the slot)
};

// GoogleTest finds this by argument lookup and prints the note for a failing parameter instead of
// the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.note; }

// This string and kMenuValues must stay above kRecordCases: the table copies them during static
// initialisation, which runs in order of definition within a source file.
const std::string kConversionError = "<conversion error>";

// All 44 menu fields in canonical form, so reading and writing must reproduce the text exactly.
// Later tests rely on two positions: the fifth field is -130 and the last one is 7.
const std::string kMenuValues =
    "1\t2\t3\t4\t-130\t-1\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t26\t12\t24\t36\t1\t-2\t18\t"
    "-1234\t-1\t11778\t27500\t22000\t-5\t0\t0\t3\t1\t2\t1\t1\t1\t512\t650\t8190\t7";

// Numbers too wide for their field lose the upper bits: in a byte 256 becomes 0, 300 becomes 44
// and -1 becomes 255; in 16 bits 65537 becomes 1, and the signed menu fields turn 65535 into -1.
// Last fields are taken untrimmed, so a trailing blank spoils the number: a favourite then throws,
// while a ts id or service flag falls back to 0. Of the three service flags, the first two are set
// only by exactly TRUE, the third is cleared only by exactly FALSE; an empty line, whose fields
// read "0", therefore sets the third.
const RecordCase kRecordCases[] = {
    // Antennas
    {"antenna as written", "[ANTENNA]", "3\t9750\t10\t2\t1\t4\t5\t6\tLow band", "3\t9750\t10\t2\t1\t4\t5\t6\tLow band", 3},
    {"fixed fields trimmed", "[ANTENNA]", " 3 \t 9750 \t10\t2\t1\t4\t5\t6\tLow", "3\t9750\t10\t2\t1\t4\t5\t6\tLow", 3},
    {"unused slot as written", "[ANTENNA]", "4\t4294967295\t0\t0\t0\t0\t0\t0\t", "4\t4294967295\t0\t0\t0\t0\t0\t0\t", 4},
    {"frequency 0 marks unused", "[ANTENNA]", "1\t0\t0\t0\t0\t0\t0\t0\tx", "1\t4294967295\t0\t0\t0\t0\t0\t0\tx", 1},
    {"frequency not a number", "[ANTENNA]", "1\tnone\t0\t0\t0\t0\t0\t0\tx", "1\t4294967295\t0\t0\t0\t0\t0\t0\tx", 1},
    {"frequency above 31 bits", "[ANTENNA]", "1\t2147483648\t0\t0\t0\t0\t0\t0\tx", "1\t4294967295\t0\t0\t0\t0\t0\t0\tx", 1},
    {"frequency -1", "[ANTENNA]", "1\t-1\t0\t0\t0\t0\t0\t0\tx", "1\t4294967295\t0\t0\t0\t0\t0\t0\tx", 1},
    {"hex frequency", "[ANTENNA]", "1\t$2616\t0\t0\t0\t0\t0\t0\tx", "1\t9750\t0\t0\t0\t0\t0\t0\tx", 1},
    {"256 in a byte field", "[ANTENNA]", "1\t9750\t0\t0\t256\t300\t-1\t0\tx", "1\t9750\t0\t0\t0\t44\t255\t0\tx", 1},
    {"65537 in a 16-bit field", "[ANTENNA]", "1\t9750\t65537\t-1\t0\t0\t0\t0\tx", "1\t9750\t1\t65535\t0\t0\t0\t0\tx", 1},
    {"missing fields read 0", "[ANTENNA]", "5\t10600", "5\t10600\t0\t0\t0\t0\t0\t0\t", 5},
    {"empty line: slot 0 unused", "[ANTENNA]", "", "0\t4294967295\t0\t0\t0\t0\t0\t0\t", 0},
    {"name of 16 characters", "[ANTENNA]", "2\t9750\t0\t0\t0\t0\t0\t0\tABCDEFGHIJKLMNOP", "2\t9750\t0\t0\t0\t0\t0\t0\tABCDEFGHIJKLMNOP", 2},
    {"name of 20 keeps 16", "[ANTENNA]", "2\t9750\t0\t0\t0\t0\t0\t0\tABCDEFGHIJKLMNOPQRST", "2\t9750\t0\t0\t0\t0\t0\t0\tABCDEFGHIJKLMNOP", 2},
    {"name is the untrimmed rest", "[ANTENNA]", "2\t9750\t0\t0\t0\t0\t0\t0\t a\tb ", "2\t9750\t0\t0\t0\t0\t0\t0\t a\tb ", 2},
    {"bad slot", "[ANTENNA]", "two\t9750\t0\t0\t0\t0\t0\t0\tx", kConversionError},
    {"bad byte field", "[ANTENNA]", "1\t9750\t0\t0\t1.5\t0\t0\t0\tx", kConversionError},
    // Transport streams
    {"stream as written", "[TS]", "2\t1\t11778\t27500\t1\t3\t318\t1001", "2\t1\t11778\t27500\t1\t3\t318\t1001"},
    {"frequency and rate up to 4294967295", "[TS]", "0\t0\t4294967295\t3000000000\t0\t0\t1\t1", "0\t0\t4294967295\t3000000000\t0\t0\t1\t1"},
    {"frequency above 32 bits", "[TS]", "0\t0\t4294967296\t27500\t0\t0\t1\t1", kConversionError},
    {"symbol rate not a number", "[TS]", "0\t0\t11778\tfast\t0\t0\t1\t1", kConversionError},
    {"network index falls back to 0", "[TS]", "0\tnet\t11778\t27500\t0\t0\t1\t1", "0\t0\t11778\t27500\t0\t0\t1\t1"},
    {"ts id falls back to 0", "[TS]", "0\t0\t11778\t27500\t0\t0\t1\t1001 ", "0\t0\t11778\t27500\t0\t0\t1\t0"},
    {"hex ts id", "[TS]", "0\t0\t11778\t27500\t0\t0\t1\t$3E9", "0\t0\t11778\t27500\t0\t0\t1\t1001"},
    {"empty line", "[TS]", "", "0\t0\t0\t0\t0\t0\t0\t0"},
    // Networks and providers
    {"network name untrimmed", "[NETWORK]", "  Net One  ", "  Net One  "},
    {"network name cut to 40", "[NETWORK]", std::string(45, 'n'), std::string(40, 'n')},
    {"provider name with TAB", "[PROVIDER]", "Pro\tvider", "Pro\tvider"},
    {"empty provider line", "[PROVIDER]", "", ""},
    // Favourites
    {"favourite", "[FAVORITE]", "1\t3\t17", "1\t3\t17"},
    {"favourite entry keeps 16 bits", "[FAVORITE]", "0\t0\t65536", "0\t0\t0"},
    {"favourite entry with a trailing blank", "[FAVORITE]", "0\t0\t17 ", kConversionError},
    {"empty favourite line", "[FAVORITE]", "", kConversionError},
    // Services
    {"tv service", "[SERVICE]", "V\t101\t256\t512\t650\t8190\t1\tTRUE\tTRUE\tFALSE\t3\t2\tOne\t9",
     "V\t101\t256\t512\t650\t8190\t1\tTRUE\tTRUE\tFALSE\t3\t2\tOne\t9"},
    {"radio service", "[SERVICE]", "A\t101\t256\t0\t650\t650\t2\tFALSE\tFALSE\tTRUE\t3\t2\tTwo\t0",
     "A\t101\t256\t0\t650\t650\t2\tFALSE\tFALSE\tTRUE\t3\t2\tTwo\t0"},
    {"type is V exactly", "[SERVICE]", "v\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\tN\t0",
     "A\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\tN\t0"},
    {"flags in lower case", "[SERVICE]", "V\t1\t2\t3\t4\t5\t1\ttrue\ttrue\tfalse\t0\t0\tN\t0",
     "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tTRUE\t0\t0\tN\t0"},
    {"name trimmed", "[SERVICE]", "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\t  Name one  \t0",
     "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\tName one\t0"},
    {"empty name reads 0", "[SERVICE]", "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\t\t0",
     "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\t0\t0"},
    {"blank name reads 0", "[SERVICE]", "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\t   \t0",
     "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\t0\t0"},
    {"name cut to 40", "[SERVICE]", "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\t" + std::string(41, 's') + "\t0",
     "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\t" + std::string(40, 's') + "\t0"},
    {"service flag with a blank falls back to 0", "[SERVICE]", "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\tN\t7 ",
     "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\tN\t0"},
    {"hex ids", "[SERVICE]", "V\t$1F\tx20\t0x21\t3\t4\t1\tFALSE\tFALSE\tFALSE\t0\t0\tN\t0",
     "V\t31\t32\t33\t3\t4\t1\tFALSE\tFALSE\tFALSE\t0\t0\tN\t0"},
    {"negative index keeps 32 bits", "[SERVICE]", "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t-1\t0\tN\t0",
     "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t4294967295\t0\tN\t0"},
    {"empty line: a scrambled radio service named 0", "[SERVICE]", "", "A\t0\t0\t0\t0\t0\t0\tFALSE\tFALSE\tTRUE\t0\t0\t0\t0"},
    {"bad pid", "[SERVICE]", "V\t1\t2\tvideo\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\tN\t0", kConversionError},
    // Menu
    {"menu as written", "[MENU]", kMenuValues, kMenuValues},
    {"menu keeps 8 and 16 bits", "[MENU]", "257\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t24\t65535\t26\t32768\t28\t29\t30\t31\t32\t33\t34\t35\t36\t37\t38\t39\t40\t41\t42\t43\t65537",
     "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t24\t-1\t26\t-32768\t28\t29\t30\t31\t32\t33\t34\t35\t36\t37\t38\t39\t40\t41\t42\t43\t1"},
};

// Carries the parameter only. The instantiated cases run under the suite name Tnf/ReadRecord, so
// the plain TEST(ReadRecord, ...) cases below form a suite of their own; a test filter has to name
// both.
class ReadRecord : public testing::TestWithParam<RecordCase> {};

// Each case makes a round trip: one line is read into a model and the record written back from it
// is compared as text. Values that wrap, fall back or get cut thus show up in the expected string.
TEST_P(ReadRecord, StoresTheFields) {
    const RecordCase& c = GetParam();
    const std::string text = TnfText(c.section + "\r\n" + c.line + "\r\n");
    RecordingMessageSink sink;
    // Declared after the sink, so it is destroyed first and never outlives the object it refers
    // to.
    ScopedMessageSink scoped(sink);
    // A line that doesn't convert leaves no record to compare, so the case ends with the exception
    // check.
    if (c.record == kConversionError) {
        auto model = MakeChannelModel();
        EXPECT_THROW(DataFileToBuffer(text, *model), EConvertError);
        return;
    }
    const auto model = ReadTnf(text);
    EXPECT_EQ(WrittenRecord(*model, c.section, c.slot), c.record);
    // Fallbacks, wrapped numbers and shortened names happen silently in the reader; a message for
    // any of these records would be a change in behaviour.
    EXPECT_TRUE(sink.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Tnf, ReadRecord, testing::ValuesIn(kRecordCases),
                         [](const testing::TestParamInfo<RecordCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants each one unique. Every other character becomes an
                             // underscore, and the index keeps notes apart that would otherwise
                             // end up alike: "frequency -1" becomes "frequency__1_6".
                             std::string name;
                             for (const char* p = info.param.note; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name + "_" + std::to_string(info.index);
                         });

// Favourites are counted per group and list: 5 and 6 go to group 0, list 1, and 7 to group 1, list
// 0. The reader stores these service indices although the file has three services, listed after
// the favourites. TV and radio have separate counters but share one table.
TEST(ReadRecord, CountsAreKeptPerTable) {
    const auto model = ReadTnf(TnfText(
        "[TS]\r\n0\t0\t1\t1\t0\t0\t1\t1\r\n0\t0\t2\t2\t0\t0\t1\t2\r\n"
        "[NETWORK]\r\nNet\r\n"
        "[PROVIDER]\r\nP1\r\nP2\r\nP3\r\n"
        "[FAVORITE]\r\n0\t1\t5\r\n0\t1\t6\r\n1\t0\t7\r\n"
        "[SERVICE]\r\nV\t1\t0\t0\t0\t0\t1\tFALSE\tFALSE\tFALSE\t0\t0\tTV\t0\r\n"
        "A\t2\t0\t0\t0\t0\t2\tFALSE\tFALSE\tFALSE\t0\t0\tRadio\t0\r\n"
        "V\t3\t0\t0\t0\t0\t1\tFALSE\tFALSE\tFALSE\t0\t0\tTV 2\t0\r\n"));
    EXPECT_EQ(model->transportStreams.wTSNum, 2);
    EXPECT_EQ(model->networks.wNetworkNum, 1);
    EXPECT_EQ(model->providers.wProviderNum, 3);
    EXPECT_EQ(model->favorites.wFavNum[0][1], 2);
    EXPECT_EQ(model->favorites.FavIndex[0][1][1], 6);
    EXPECT_EQ(model->favorites.wFavNum[1][0], 1);
    EXPECT_EQ(model->services.wTVNum, 2);
    EXPECT_EQ(model->services.wRadioNum, 1);
    EXPECT_EQ(model->services.SVCInfo[1].szServiceName.str(), "Radio");  // file order, TV and radio mixed
}

// A bad menu field doesn't throw as in most other records; it ends the line. The second line
// replaces the first four values with 9, stops at "bad", and its last 9 is never stored, so
// everything from -130 on still comes from the first line.
TEST(ReadRecord, MenuStopsAtTheFirstBadFieldAndKeepsTheRest) {
    const auto model = ReadTnf(TnfText("[MENU]\r\n" + kMenuValues + "\r\n[MENU]\r\n9\t9\t9\t9\tbad\t9\r\n"));
    // The search text includes the TAB before -130, so the remainder joins the four new values
    // with its separator in place.
    EXPECT_EQ(WrittenRecord(*model, "[MENU]"), "9\t9\t9\t9" + kMenuValues.substr(kMenuValues.find("\t-130")));
}

// On an empty line the first 43 fields read as "0" and overwrite what was there. The last field is
// the bare rest of the line, and an empty text doesn't convert, so the 7 from the first record
// survives.
TEST(ReadRecord, EmptyMenuLineZeroesTheFixedFieldsAndKeepsTheFakeServiceId) {
    const auto model = ReadTnf(TnfText("[MENU]\r\n" + kMenuValues + "\r\n[MENU]\r\n\r\n"));
    std::string zeros;
    for (int i = 0; i < 43; ++i) zeros += "0\t";
    EXPECT_EQ(WrittenRecord(*model, "[MENU]"), zeros + "7");
}

// The first field of an antenna line selects the slot, so the second line for slot 1 overwrites
// the first instead of adding an antenna.
TEST(ReadRecord, LaterMenuAndAntennaLinesReplaceEarlierOnes) {
    const auto model = ReadTnf(TnfText("[MENU]\r\n" + kMenuValues + "\r\n[ANTENNA]\r\n1\t9750\t0\t0\t0\t0\t0\t0\tLong name here\r\n"
                                       "1\t10600\t0\t0\t0\t0\t0\t0\tShort\r\n[MENU]\r\n" + kMenuValues + "\r\n"));
    EXPECT_EQ(model->antennas[1].dwLNBFreq, 10600u);
    // The later name ends with a NUL; the bytes behind it are the earlier name's.
    EXPECT_EQ(model->antennas[1].name(), "Short");
    // "Short" and its NUL cover the first six bytes of "Long name here"; the remaining "ame here"
    // stays and two NULs fill up the 16 bytes. The explicit length is needed on both sides, as the
    // text has a NUL in the middle.
    EXPECT_EQ(std::string(model->antennas[1].szLNBName.data(), 16), std::string("Short\0ame here\0\0", 16));
    EXPECT_EQ(model->menu.nTimeOffset, -130);
}

// The menu and service lines are filled with mostly non-zero values, so a value landing in a
// neighbouring field would show. The fields checked here have no column in the file.
TEST(ReadRecord, TheNotCarriedFieldsStayZero) {
    const auto model = ReadTnf(TnfText("[MENU]\r\n" + kMenuValues + "\r\n[SERVICE]\r\nV\t1\t2\t3\t4\t5\t1\tTRUE\tTRUE\tTRUE\t0\t0\tN\t0\r\n"));
    EXPECT_EQ(model->menu.nUpgAntennaId, 0);
    EXPECT_EQ(model->menu.nUpgFrequency, 0u);
    EXPECT_EQ(model->menu.wMenuDataVersion, 0);
    EXPECT_EQ(model->services.SVCInfo[0].wSubtitlePID, 0);
    EXPECT_FALSE(model->services.SVCInfo[0].bExistService);
    EXPECT_EQ(model->antennas[0].ucLNBVolt, 0);
}

TEST(DataFileToBuffer, FileTolerances) {
    struct Case {
        const char* note;
        std::string bytes;
        std::vector<std::string> networks;
    };
    // A CR ends a line with or without an LF behind it, whereas a lone LF is part of the text. The
    // line that holds a marker is used up by the switch and not stored: "My [PROVIDER] list" adds
    // no network, and the P after it goes to the providers. In the Ctrl-Z case the literal is
    // split because C is a hexadecimal digit and would otherwise join the \x1A escape.
    const Case cases[] = {
        {"header alone", TnfText(""), {}},
        {"LF alone belongs to the line", TnfText("[NETWORK]\r\nA\nB\r\nC\r\n"), {"A\nB", "C"}},
        {"CR alone ends a line", TnfText("[NETWORK]\rA\rB"), {"A", "B"}},
        {"last line without CR LF", TnfText("[NETWORK]\r\nA\r\nB"), {"A", "B"}},
        {"Ctrl-Z ends the file", TnfText("[NETWORK]\r\nA\r\nB\x1A" "C\r\nD\r\n"), {"A", "B"}},
        {"lines before a marker are skipped", TnfText("junk\r\n[NETWORK]\r\nA\r\n"), {"A"}},
        {"marker anywhere switches", TnfText("[NETWORK]\r\nA\r\nMy [PROVIDER] list\r\nP\r\n"), {"A"}},
        {"markers are case-sensitive", TnfText("[NETWORK]\r\nA [network]\r\n"), {"A [network]"}},
        {"a section twice appends", TnfText("[NETWORK]\r\nA\r\n[TS]\r\n[NETWORK]\r\nB\r\n"), {"A", "B"}},
        {"empty network line", TnfText("[NETWORK]\r\n\r\nB\r\n"), {"", "B"}},
    };
    for (const Case& c : cases) {
        const auto model = ReadTnf(c.bytes);
        std::vector<std::string> names;
        for (int i = 0; i < model->networks.wNetworkNum; ++i)
            names.push_back(model->networks.NetworkInfo[static_cast<std::size_t>(i)].szNetworkName.str());
        EXPECT_EQ(names, c.networks) << c.note;
    }
}

TEST(DataFileToBuffer, MarkersAreTestedInTheirOrder) {
    // "[ANTENNA]" comes first, so a line holding both switches to antennas.
    const auto model = ReadTnf(TnfText("[SERVICE] [ANTENNA]\r\n1\t9750\t0\t0\t0\t0\t0\t0\tA\r\n"));
    EXPECT_EQ(model->antennas[1].dwLNBFreq, 9750u);
    // Both counters matter: read as a service, the line would have the type "1", and whatever
    // isn't exactly V counts as radio.
    EXPECT_EQ(model->services.wTVNum + model->services.wRadioNum, 0);
}

TEST(DataFileToBuffer, WrongHeaderShowsTheBoxAndLeavesTheModelEmpty) {
    // The first line must equal the header exactly, so another letter case or a blank at either
    // end is refused. An empty file has no header, and a leading Ctrl-Z makes the file just as
    // empty.
    const std::string bodies[] = {
        "",
        "[calvora v3 file]\r\n[NETWORK]\r\nA\r\n",
        "[CALVORA V3 FILE] \r\n[NETWORK]\r\nA\r\n",
        " [CALVORA V3 FILE]\r\n",
        "[CALVORA V3 FILE]\n[NETWORK]\nA\n",  // LF line ends: the whole file is the first line
        "\x1A[CALVORA V3 FILE]\r\n",
    };
    for (const std::string& bytes : bodies) {
        RecordingMessageSink sink;
        ScopedMessageSink scoped(sink);
        auto model = MakeChannelModel();
        EXPECT_FALSE(DataFileToBuffer(bytes, *model)) << bytes;
        // Comparing the whole list also proves that the box appears once per file.
        EXPECT_EQ(sink.Texts(Kind::Error), std::vector<std::string>{"Corrupt data table.."});
        // The network lines behind a bad header must not be read.
        EXPECT_EQ(model->networks.wNetworkNum, 0);
    }
}

// A wrong header and a file that can't be read give different statuses and texts, so callers can
// tell them apart. The error text starts with the path in the first case and contains it in the
// second.
TEST(ReadTnfFile, ReportsWrongHeaderAndUnreadableFilesApart) {
    test::TempDir dir;
    test::WriteText(dir / "bad.tnf", "not a channel list\r\n");
    test::WriteText(dir / "good.tnf", TnfText("[NETWORK]\r\nA\r\n"));
    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);

    auto model = MakeChannelModel();
    EXPECT_TRUE(ReadTnfFile(dir / "good.tnf", *model).ok());
    EXPECT_EQ(model->networks.wNetworkNum, 1);

    const TnfReadResult bad = ReadTnfFile(dir / "bad.tnf", *MakeChannelModel());
    EXPECT_EQ(bad.status, TnfReadStatus::CorruptHeader);
    EXPECT_EQ(bad.error, (dir / "bad.tnf").string() + ": Corrupt data table..");

    const TnfReadResult missing = ReadTnfFile(dir / "missing.tnf", *MakeChannelModel());
    EXPECT_EQ(missing.status, TnfReadStatus::Unreadable);
    EXPECT_EQ(missing.error, "cannot read " + (dir / "missing.tnf").string() + ": No such file or directory");

    // A directory exists but can't be read as a file; it must count as unreadable and not as a
    // corrupt list.
    EXPECT_EQ(ReadTnfFile(dir.path(), *MakeChannelModel()).status, TnfReadStatus::Unreadable);
    // One box each for the bad, the missing and the directory path; the good file adds none.
    EXPECT_EQ(sink.Texts(Kind::Error).size(), 3u);
}

TEST(DataFileToBuffer, RecordsBeyondTheModelAreDroppedWithOneNoteEach) {
    std::string body = "[SERVICE]\r\n";
    // The id equals the position, so entry 3999 holding id 3999 shows that the first 4000 records
    // are kept and the surplus one replaced nothing.
    for (int i = 0; i < 4001; ++i) body += "V\t" + std::to_string(i) + "\t0\t0\t0\t0\t1\tFALSE\tFALSE\tFALSE\t0\t0\tS\t0\r\n";
    body += "[PROVIDER]\r\n";
    for (int i = 0; i < 501; ++i) body += "P" + std::to_string(i) + "\r\n";
    body += "[NETWORK]\r\n";
    // Two records too many, unlike the other tables with one, to show that the note appears once
    // per table and not once per dropped record.
    for (int i = 0; i < 502; ++i) body += "N\r\n";
    body += "[TS]\r\n";
    for (int i = 0; i < 1001; ++i) body += "0\t0\t1\t1\t0\t0\t1\t" + std::to_string(i) + "\r\n";
    body += "[FAVORITE]\r\n";
    for (int i = 0; i < 101; ++i) body += "1\t3\t" + std::to_string(i) + "\r\n";
    // Group 2, list 4 and group -1 are all out of range and share a single note; so do the antenna
    // slots 32 and -1. The negative numbers make sure the lower bound is checked too.
    body += "2\t0\t1\r\n0\t4\t1\r\n-1\t0\t1\r\n[ANTENNA]\r\n32\t9750\t0\t0\t0\t0\t0\t0\tX\r\n-1\t9750\t0\t0\t0\t0\t0\t0\tX\r\n";

    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    const auto model = ReadTnf(TnfText(body));
    EXPECT_EQ(model->services.wTVNum, 4000);
    EXPECT_EQ(model->services.SVCInfo[3999].wServiceId, 3999);
    EXPECT_EQ(model->providers.wProviderNum, 500);
    EXPECT_EQ(model->providers.ProviderInfo[499].szProviderName.str(), "P499");
    EXPECT_EQ(model->networks.wNetworkNum, 500);
    EXPECT_EQ(model->transportStreams.wTSNum, 1000);
    EXPECT_EQ(model->favorites.wFavNum[1][3], 100);
    EXPECT_EQ(model->favorites.FavIndex[1][3][99], 99);
    // No slot may have been touched. An antenna line marked unused would have left 4294967295
    // here, so 0 means that nothing was stored.
    for (const TAntennaItem& a : model->antennas) EXPECT_EQ(a.dwLNBFreq, 0u);

    const std::vector<std::string> notes = sink.Texts(Kind::Note);
    // Must be an ASSERT, since notes[0] is read next.
    ASSERT_EQ(notes.size(), 7u);  // services, providers, networks, streams, list, group/list, slot
    EXPECT_EQ(notes[0], "line 4003: more than 4000 services; the rest are ignored");
    // Dropped records are reported as notes only; the read itself still succeeds.
    EXPECT_TRUE(sink.Texts(Kind::Error).empty());
}

}  // namespace
}  // namespace cv3
