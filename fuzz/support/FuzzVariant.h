// A receiver variant from one fuzzed byte: bits 0-3 the flash variant (codes above 7 included),
// bits 4-6 the menu variant (7 acts as 3), bit 7 set for 16 antenna slots instead of 32.
#pragma once

#include <cstdint>

namespace cv3::fuzz {

struct FuzzVariant {
    explicit FuzzVariant(std::uint8_t byte)
        : flash(byte & 0x0F), menu((byte >> 4) & 7), lastAntenna((byte & 0x80) != 0 ? 15 : 31) {}
    std::uint8_t flash;
    std::uint8_t menu;
    int lastAntenna;
};

}  // namespace cv3::fuzz
