// TLZR: the LZRW1/KH block codec.
//
// A byte-aligned LZ77 coder for one block of at most 32768 bytes: a single-probe hash table of 4096
// slots, 12-bit back offsets, copy lengths 3 to 18, a run item for 16 to 4095 repeated bytes and 16
// item flags per big-endian control word. A block that does not shrink is stored. Every block stands
// alone. The codec is pure memory-to-memory code: no files, no GUI, no allocation after Create.
//
// Block format: byte 0 is the flag, 0x40 compressed or 0x80 stored (then the input follows verbatim).
// A compressed block is control word (2 bytes), up to 16 items, control word, ... where a literal is
// 1 byte, a copy is 2 bytes (12-bit offset, 4-bit length - 3) and a run is 00, count - 16 (2 bytes,
// big-endian), the byte.
//
// Thread-safety: a TLZR may be used by one thread at a time; distinct objects are independent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace cv3 {

// The codec's own failure ("LZRW1KH : no memory for HASH table").
class ELzrw1KHCompressor : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest block the codec takes, and the work buffer type of its callers (with room for the
// longest coded form of a full block).
inline constexpr std::uint32_t kLzrBlockSize = 32768;
using BufferArray = std::array<std::uint8_t, 32783>;

class TLZR {
public:
    // Allocates the hash table; throws ELzrw1KHCompressor when that fails.
    TLZR();

    // Codes SourceSize (0..32768) bytes of Source into Dest and returns the block length, 1 to
    // SourceSize + 1. Dest must hold SourceSize + 6 bytes (a BufferArray always does): the coder can
    // run 5 bytes past SourceSize before it notices that the block does not shrink. Never reads
    // outside Source[0..SourceSize-1].
    std::uint16_t Compression(const std::uint8_t* Source, std::uint8_t* Dest, std::uint32_t SourceSize);

    // Decodes the SourceSize-byte block in Source into Dest, which must hold 32768 bytes, and returns
    // the number of bytes decoded (0..32768), or -1 when the block is corrupt: a copy reaching before
    // the start of the output, output beyond 32768 bytes, or an item cut off by the block's end.
    // Never writes outside Dest[0..32767], nor reads outside Source[0..SourceSize-1]. Needs no object
    // state, hence static.
    static std::int32_t Decompression(const std::uint8_t* Source, std::uint8_t* Dest, std::uint32_t SourceSize);

private:
    // Per hash of three bytes, the last position coded there (plus 4096; 0 when none) and its three
    // bytes (a little-endian number): whether that position starts a match shows without reading it.
    struct HashTable {
        std::array<std::uint16_t, 4096> position;
        std::array<std::uint32_t, 4096> bytes;
    };

    template <bool Far>
    static std::uint32_t GetMatch(const std::uint8_t* Source, std::size_t X, std::size_t SourceSize, HashTable& Hash,
                                  std::size_t& Pos);
    template <bool Far>
    static void CodeItem(const std::uint8_t* Source, std::size_t Size, HashTable& table, std::uint8_t* Dest,
                         std::size_t& X, std::size_t& Y, std::uint32_t& Command);

    std::unique_ptr<HashTable> Hash;
};

}  // namespace cv3
