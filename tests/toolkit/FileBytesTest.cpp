#include "toolkit/FileBytes.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv3 {
namespace {

// Bytes that differ from one 64 KiB read to the next, so that a lost or repeated chunk shows.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 65536);
    return bytes;
}

TEST(FileBytes, ReadsWholeFilesAndStartsAcrossChunkBoundaries) {
    constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max() - 1;
    const struct {
        std::size_t size;
        std::size_t limit;  // kAll: ReadFileBytes
    } cases[] = {{0, kAll}, {1, kAll}, {65536, kAll}, {65537, kAll}, {200000, kAll},
                 {0, 10},   {5, 10},   {65536, 65536}, {200000, 65537}, {401408, 401408}, {401409, 401408}};
    test::TempDir dir;
    for (const auto& c : cases) {
        const auto file = dir / "f.bin";
        const std::vector<std::uint8_t> bytes = Pattern(c.size);
        test::WriteBytes(file, bytes);
        const std::vector<std::uint8_t> expected(bytes.begin(), bytes.begin() + std::min(c.size, c.limit));
        EXPECT_EQ(c.limit == kAll ? ReadFileBytes(file, kAll) : ReadFileStart(file, c.limit), expected)
            << c.size << " bytes, limit " << c.limit;
    }
}

// A FIFO with no writer, /dev/zero and a file one byte over the cap each end at once with the file
// named and the cause, never with a block, an endless read or an allocation failure.
TEST(FileBytes, NamesTheFileAndTheReason) {
    test::TempDir dir;
    const std::string missing = (dir / "missing").string();
    const std::string directory = dir.path().string();
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = (dir / "large").string();
    test::WriteBytes(large, Pattern(101));
    const struct {
        bool whole;
        std::string file;
        std::string message;
    } cases[] = {
        {true, missing, "cannot read " + missing + ": No such file or directory"},
        {false, missing, "cannot open " + missing + ": No such file or directory"},
        {true, directory, "cannot read " + directory + ": Is a directory"},
        {false, directory, "cannot read " + directory + ": Is a directory"},
        {true, fifo, "cannot read " + fifo + ": not a regular file"},
        {false, fifo, "cannot read " + fifo + ": not a regular file"},
        {true, "/dev/zero", "cannot read /dev/zero: not a regular file"},
        {true, large, large + ": larger than 100 bytes, more than a file of its kind holds"},
    };
    for (const auto& c : cases) {
        try {
            c.whole ? ReadFileBytes(c.file, 100) : ReadFileStart(c.file, 100);
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace cv3
