// Decodes the fuzzed bytes as one LZRW1/KH block, held in a buffer of exactly their size, to ensure
// the decoder never reads past the block nor writes past the 32768 bytes a block can hold, and
// that it reports a block it cannot decode instead of returning a length it did not write.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "compress/Lzrw1Kh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > cv3::kLzrBlockSize + 1) return 0;
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
    if (size > 0) std::memcpy(block.get(), data, size);
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cv3::kLzrBlockSize]);
    const std::int32_t n = cv3::TLZR::Decompression(block.get(), out.get(), static_cast<std::uint32_t>(size));
    if (n < -1 || n > static_cast<std::int32_t>(cv3::kLzrBlockSize)) __builtin_trap();
    return 0;
}
