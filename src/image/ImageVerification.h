// Checking the receiver images: recomputes every checksum and mark of an EEPROM image and of a
// flash service image and compares them with what the image holds.
//
// Used on every image the builders make (both roads to the receiver, through VerifyReceiverImages in
// ReceiverImages.h, and the tests) and on images uploaded from a receiver (after their bytes were
// complemented back). Pure functions; thread-safe.
#pragma once

#include "image/DefineValues.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace cv3 {

// One checked value: what the image holds at `offset` and what it should hold there.
struct TImageCheck {
    std::string name;
    std::size_t offset = 0;
    std::uint32_t stored = 0;
    std::uint32_t expected = 0;

    bool ok() const { return stored == expected; }
};

struct TImageReport {
    std::vector<TImageCheck> checks;

    bool ok() const;
    std::vector<TImageCheck> Mismatches() const;
    // One line per check: "ok  crc16 at 2: 0x1A2B" or "BAD crc16 at 2: stored 0x1A2B, expected 0x3C4D".
    std::string Describe() const;
};

// The EEPROM image: its size, crc16 at 2 over L bytes, the three tail CRCs, the antenna table's
// marker and CRC over n x E bytes, the sealed checksum at 8190.
TImageReport VerifyMenuConfigImage(std::span<const std::uint8_t> image, std::uint8_t pMenuType,
                                   const TDefineValues& defines, int lastAntenna);

// The flash image: its size, the seven sealed checksums of the ctl block, the ctl copy and the
// 0xA5A5 marks at the ends of the first four blocks.
TImageReport VerifyServiceConfigImage(std::span<const std::uint8_t> image, const TDefineValues& defines);

}  // namespace cv3
