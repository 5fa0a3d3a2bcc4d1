/*
 * Checks Crc32 against the standard CRC-32 check value, on empty input, and continued over two
 * pieces by passing on the first result.
 */
#include "encoder/Crc32.h"

#include <gtest/gtest.h>

#include <string_view>

namespace cv3 {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, CheckValueAndPieces) {
    EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(Bytes("")), 0u);
    EXPECT_EQ(Crc32(Bytes("56789"), Crc32(Bytes("1234"))), 0xCBF43926u);
}

}  // namespace
}  // namespace cv3
