// A block of the LZHUF match finder's tokens and the bytes the Huffman coder makes of them.
//
// The finder fills the tokens (a symbol, and for a match its position) on the calling thread; the
// blocks go through a CodingQueue with one coder thread at most, since the Huffman coder carries
// its state from block to block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cv3::compress_detail {

struct LzhTokenBlock {
    static constexpr int kTokens = 2048;
    // A token codes into at most 35 bits (21 for the symbol, 14 for a position), and the block's
    // last code may complete one more byte.
    static constexpr std::size_t kBytes = kTokens * 5 + 8;

    std::array<std::uint32_t, kTokens> tokens;  // symbol | position << 16
    int count = 0;
    bool last = false;  // the coder ends the stream after this block
    std::array<std::uint8_t, kBytes> bytes;
    std::size_t size = 0;
};

using LzhTokenBlocks = std::array<LzhTokenBlock, 4>;

}  // namespace cv3::compress_detail
