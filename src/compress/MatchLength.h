// Match length helpers shared by the two codecs' match finders.
#pragma once

#include <cstdint>
#include <bit>
#include <cstring>

namespace cv3::compress_detail {

// The index of the first byte in which two 8-byte words loaded from memory differ (they must differ).
inline int FirstDifference(std::uint64_t x, std::uint64_t y) {
    const std::uint64_t diff = x ^ y;
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_ctzll(diff) >> 3;
    else
        return __builtin_clzll(diff) >> 3;
}

// The 8 bytes at p as a number whose most significant byte is p[0]: two such words compare as the
// byte strings do.
inline std::uint64_t BigEndianWord(const std::uint8_t* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
    return x;
}

// Length of the common prefix of a and b, at most limit; reads no byte at or beyond a + limit or
// b + limit. Compares 8 bytes at a time.
inline std::uint32_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t limit) {
    std::uint32_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<std::uint32_t>(FirstDifference(x, y));
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

}  // namespace cv3::compress_detail
