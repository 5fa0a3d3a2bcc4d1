// Match length helpers shared by the two codecs' match finders.
#pragma once

#include <cstdint>
#include <bit>
#include <cstring>

namespace cv3::compress_detail {

// Length of the common prefix of a and b, at most limit; reads no byte at or beyond a + limit or
// b + limit. Compares 8 bytes at a time.
inline std::uint32_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t limit) {
    std::uint32_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) {
            const std::uint64_t diff = x ^ y;
            if constexpr (std::endian::native == std::endian::little)
                return n + static_cast<std::uint32_t>(__builtin_ctzll(diff) >> 3);
            else
                return n + static_cast<std::uint32_t>(__builtin_clzll(diff) >> 3);
        }
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

}  // namespace cv3::compress_detail
