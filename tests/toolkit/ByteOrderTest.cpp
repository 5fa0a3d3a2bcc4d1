#include "toolkit/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace cv3 {
namespace {

// One table of byte patterns, each read and written in both orders: a swapped pair or a lost high
// byte shows in one of the two columns.
TEST(ByteOrder, LoadsAndStoresBothOrdersOfEveryWidth) {
    const struct {
        std::array<std::uint8_t, 4> bytes;
        std::uint32_t big32, little32;
        std::uint16_t big16, little16;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x00}, 0x00000000, 0x00000000, 0x0000, 0x0000},
        {{0x12, 0x34, 0x56, 0x78}, 0x12345678, 0x78563412, 0x1234, 0x3412},
        {{0xFF, 0x01, 0x80, 0x7F}, 0xFF01807F, 0x7F8001FF, 0xFF01, 0x01FF},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadBE32(c.bytes.data()), c.big32);
        EXPECT_EQ(LoadLE32(c.bytes.data()), c.little32);
        EXPECT_EQ(LoadBE16(c.bytes.data()), c.big16);
        EXPECT_EQ(LoadLE16(c.bytes.data()), c.little16);
        std::array<std::uint8_t, 4> out{};
        StoreBE32(out.data(), c.big32);
        EXPECT_EQ(out, c.bytes);
        StoreLE32(out.data(), c.little32);
        EXPECT_EQ(out, c.bytes);
        out = {};
        StoreBE16(out.data(), c.big16);
        EXPECT_EQ(out[0], c.bytes[0]);
        EXPECT_EQ(out[1], c.bytes[1]);
        StoreLE16(out.data(), c.little16);
        EXPECT_EQ(out[0], c.bytes[0]);
        EXPECT_EQ(out[1], c.bytes[1]);
        EXPECT_EQ(out[2], 0);  // a 16-bit store writes two bytes only
    }
}

}  // namespace
}  // namespace cv3
