// Packs the fuzzed bytes in both codings and unpacks them again, to ensure every input comes back
// byte for byte; each LZRW1/KH block is also coded from a buffer of exactly its size, so a read past
// the input shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "compress/Lzrw1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> input(data, data + size);
    for (const cv3::TCompressMode mode : {cv3::TCompressMode::Fast, cv3::TCompressMode::Good})
        if (cv3::DecompressBuffer(cv3::CompressBuffer(input, mode)) != input) __builtin_trap();

    static cv3::TLZR lzr;
    const std::size_t blockSize = size < cv3::kLzrBlockSize ? size : cv3::kLzrBlockSize;
    const std::unique_ptr<std::uint8_t[]> source(new std::uint8_t[blockSize]);
    if (blockSize > 0) std::memcpy(source.get(), data, blockSize);
    cv3::BufferArray coded;
    const std::uint16_t n = lzr.Compression(source.get(), coded.data(), static_cast<std::uint32_t>(blockSize));
    std::vector<std::uint8_t> decoded(cv3::kLzrBlockSize);
    if (n < 1 || n > blockSize + 1 ||
        cv3::TLZR::Decompression(coded.data(), decoded.data(), n) != static_cast<std::int32_t>(blockSize) ||
        (blockSize > 0 && std::memcmp(decoded.data(), data, blockSize) != 0))
        __builtin_trap();
    return 0;
}
