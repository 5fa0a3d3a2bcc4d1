#include "toolkit/FileBytes.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
    constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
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
        EXPECT_EQ(c.limit == kAll ? ReadFileBytes(file) : ReadFileStart(file, c.limit), expected)
            << c.size << " bytes, limit " << c.limit;
    }
}

TEST(FileBytes, NamesTheFileAndTheReason) {
    test::TempDir dir;
    const std::string missing = (dir / "missing").string();
    const std::string directory = dir.path().string();
    const struct {
        bool whole;
        std::string file;
        std::string message;
    } cases[] = {
        {true, missing, "cannot read " + missing + ": No such file or directory"},
        {false, missing, "cannot open " + missing + ": No such file or directory"},
        {true, directory, "cannot read " + directory + ": Is a directory"},
        {false, directory, "cannot read " + directory + ": Is a directory"},
    };
    for (const auto& c : cases) {
        try {
            c.whole ? ReadFileBytes(c.file) : ReadFileStart(c.file, 100);
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace cv3
