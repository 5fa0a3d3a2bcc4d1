// The memory streams that stream mode reads and writes.
#include "compress/Stream.h"

#include "CompressTestData.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

using test::Bytes;
using test::Hex;

// Each case starts from 01 02 03 and writes two bytes at `at`, so the stream ends up at + 2 bytes
// long unless the write stays inside: at 1 it keeps 3 bytes, at 5 it grows to 7 with two zeros in
// the gap.
TEST(MemoryStream, WritesAppendOverwriteAndFillGaps) {
    struct Case {
        const char* name;
        std::int64_t at;
        Bytes expected;
    };
    const Case cases[] = {
        {"appending", 3, Hex("01 02 03 AA BB")},
        {"inside", 1, Hex("01 AA BB")},
        {"across the end", 2, Hex("01 02 AA BB")},
        {"beyond the end", 5, Hex("01 02 03 00 00 AA BB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream(Hex("01 02 03"));
        ASSERT_EQ(stream.Seek(c.at, TSeekOrigin::Beginning), c.at);
        EXPECT_EQ(stream.Write(Hex("AA BB").data(), 2), 2);
        EXPECT_EQ(stream.Position(), c.at + 2);
        EXPECT_EQ(stream.Bytes(), c.expected);
    }
}

TEST(MemoryStream, BorrowedBytesAreReadInPlaceAndNeverWritten) {
    const Bytes bytes = Hex("10 20 30 40");
    TBorrowedMemoryStream stream(bytes);
    std::uint8_t got[8] = {};
    // Three back from the end of four bytes is position 1, so the read of eight returns only the
    // three bytes left.
    EXPECT_EQ(stream.Seek(-3, TSeekOrigin::End), 1);
    EXPECT_EQ(stream.Read(got, 8), 3);
    EXPECT_EQ(Bytes(got, got + 3), Hex("20 30 40"));
    EXPECT_EQ(stream.Read(got, 8), 0);
    // A seek to before the start returns -1 and leaves the position where the reads ended.
    EXPECT_EQ(stream.Seek(-1, TSeekOrigin::Beginning), -1);
    EXPECT_EQ(stream.Position(), 4);
    EXPECT_EQ(stream.Write(got, 2), 0);
    EXPECT_EQ(stream.Size(), 4);
}

}  // namespace
}  // namespace cv3
