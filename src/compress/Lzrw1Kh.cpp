#include "compress/Lzrw1Kh.h"

#include "compress/MatchLength.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace cv3 {

namespace {

constexpr std::uint32_t kMaxOffset = 4095;
constexpr std::uint32_t kMinCopy = 3;
constexpr std::uint32_t kMaxCopy = 18;
constexpr std::uint32_t kMinRun = 16;
constexpr std::uint32_t kMaxRun = 4095;
// A hash slot holds its position plus kSlotBias (at most 36863, a 16-bit number): the empty slot, 0,
// then lies more than kMaxOffset back from every position, and needs no test of its own.
constexpr std::uint32_t kSlotBias = kMaxOffset + 1;
// Far from the block's end, at least this many bytes before it, an item's reads need no tests: the
// run test reads 16 bytes, the copy's length test 3 + 16.
constexpr std::size_t kFarRoom = kMinCopy + 16;
constexpr std::uint8_t kFlagCompressed = 0x40;
constexpr std::uint8_t kFlagStored = 0x80;
// A whole control word's items read at most 16 * 4 bytes and write at most 16 * 18, and every item
// the quick decoder takes moves 32 bytes: the room it needs in the block and in the output.
constexpr std::uint32_t kGroupSourceRoom = 16 * 4 + 32;
constexpr std::uint32_t kGroupDestRoom = 16 * kMaxCopy + 14;

// Hash of the three bytes at Source[X..X+2]. The coder looks for a match only where all three are
// inside the block: at the last two positions no match of 3 bytes fits, so the bytes beyond the
// block that the hash would read there cannot change the coded block.
inline std::uint32_t HashAt(const std::uint8_t* Source, std::size_t X) {
    const std::uint32_t v = (((static_cast<std::uint32_t>(Source[X]) << 4) ^ Source[X + 1]) << 4) ^ Source[X + 2];
    return ((v * 40543u) >> 4) & 0xFFF;
}

// Source[X..X+2] as a little-endian number; reads no byte at or beyond SourceSize.
template <bool Far>
inline std::uint32_t ThreeBytesAt(const std::uint8_t* Source, std::size_t X, std::size_t SourceSize) {
    if (!Far && SourceSize - X < 4)
        return Source[X] | (static_cast<std::uint32_t>(Source[X + 1]) << 8) |
               (static_cast<std::uint32_t>(Source[X + 2]) << 16);
    std::uint32_t v;
    std::memcpy(&v, Source + X, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v & 0xFFFFFF;
}

inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The length of the run of equal bytes at p, at most kMaxRun and the `left` bytes up to the block's
// end, when it is at least kMinRun; else 0. Most positions start no run: one word shows that for
// them.
template <bool Far>
inline std::uint32_t RunAt(const std::uint8_t* p, std::size_t left) {
    if (!Far && left < kMinRun) return 0;
    const std::uint64_t word = Load64(p);
    if (word != p[0] * 0x0101010101010101u || Load64(p + 8) != word) return 0;
    // Long runs fill whole blocks of a flash image: 32 bytes a step against the run's word.
    const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(kMaxRun, left));
    std::uint32_t n = 16;
    while (n + 32 <= limit && ((Load64(p + n) ^ word) | (Load64(p + n + 8) ^ word) | (Load64(p + n + 16) ^ word) |
                               (Load64(p + n + 24) ^ word)) == 0)
        n += 32;
    return n + compress_detail::CommonLength(p + n, p + n - 1, limit - n);
}

// Decodes the items of the control word Command (its 16 flags unused yet) from Source + Y into Dest + X,
// where the caller has checked kGroupSourceRoom and kGroupDestRoom. Literals and copies take one path
// without a branch between them: every item moves 32 bytes, from the block for a literal or from the
// output for a copy, and then advances by its own length. A copy from 16 or more bytes back reads
// only bytes already written, 16 at a time. Stops before a run, a copy from less than 16 bytes back
// or one that reaches before the output's start, which the careful path decodes; returns the number
// of flags left and leaves them in the top bits of Command.
inline std::uint32_t DecodeGroup(const std::uint8_t* Source, std::uint32_t& Y, std::uint8_t* Dest, std::uint32_t& X,
                                 std::uint32_t& Command) {
    const std::uintptr_t dest = reinterpret_cast<std::uintptr_t>(Dest);
    std::uint32_t flags = Command << 16;
    std::uint32_t left = 16;
    for (; left != 0; --left, flags <<= 1) {
        const std::uint32_t isCopy = flags >> 31;
        std::uint16_t item;
        std::memcpy(&item, Source + Y, 2);
        if constexpr (std::endian::native == std::endian::little) item = __builtin_bswap16(item);
        const std::uint32_t second = item;
        const std::uint32_t Off = second >> 4;
        if ((isCopy & ((Off < 16) | (Off > X))) != 0) break;
        const std::uintptr_t literalFrom = reinterpret_cast<std::uintptr_t>(Source + Y);
        const std::uintptr_t copyFrom = dest + X - Off;
        const std::uintptr_t copyMask = 0 - static_cast<std::uintptr_t>(isCopy);
        const auto* from = reinterpret_cast<const std::uint8_t*>(literalFrom ^ ((literalFrom ^ copyFrom) & copyMask));
        std::memcpy(Dest + X, from, 16);
        std::memcpy(Dest + X + 16, from + 16, 16);
        X += 1 + (((second & 15u) + kMinCopy - 1) & static_cast<std::uint32_t>(copyMask));
        Y += 1 + isCopy;
    }
    Command = flags >> 16;
    return left;
}

}  // namespace

TLZR::TLZR() : Hash(new (std::nothrow) HashTable()) {
    if (!Hash) throw ELzrw1KHCompressor("LZRW1KH : no memory for HASH table");
}

// Called for every position that is not a run, so it must be inlined into Compression. Returns
// the match length, or 0 when there is no match of at least kMinCopy bytes.
template <bool Far>
[[gnu::always_inline]] inline std::uint32_t TLZR::GetMatch(const std::uint8_t* Source, std::size_t X,
                                                           std::size_t SourceSize, HashTable& Hash, std::size_t& Pos) {
    const std::uint32_t h = HashAt(Source, X);
    const std::uint32_t three = ThreeBytesAt<Far>(Source, X, SourceSize);
    const std::uint32_t slot = Hash.position[h];
    const std::uint32_t earlier = Hash.bytes[h];
    Hash.position[h] = static_cast<std::uint16_t>(X + kSlotBias);
    Hash.bytes[h] = three;
    // One branch decides literal or copy: the three bytes are the slot's, and its position is at most
    // kMaxOffset (2^12 - 1) back; an empty slot never is. A test for each reason mispredicts far more
    // often in channel records, where copies and literals alternate.
    static_assert(kMaxOffset == (1u << 12) - 1);
    const std::size_t back = X + kSlotBias - slot;
    if (((earlier ^ three) | (back >> 12)) != 0) return 0;
    Pos = X - back;
    if constexpr (Far) {
        // Two words cover the longest copy.
        const std::uint64_t low = Load64(Source + X + kMinCopy);
        const std::uint64_t lowThere = Load64(Source + Pos + kMinCopy);
        const std::uint64_t high = Load64(Source + X + kMinCopy + 8);
        const std::uint64_t highThere = Load64(Source + Pos + kMinCopy + 8);
        const auto inLow =
            low != lowThere ? static_cast<std::uint32_t>(compress_detail::FirstDifference(low, lowThere)) : 8;
        const auto inHigh =
            high != highThere ? static_cast<std::uint32_t>(compress_detail::FirstDifference(high, highThere)) : 8;
        return kMinCopy + std::min(inLow < 8 ? inLow : 8 + inHigh, kMaxCopy - kMinCopy);
    } else {
        const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(kMaxCopy, SourceSize - X)) - kMinCopy;
        return kMinCopy + compress_detail::CommonLength(Source + X + kMinCopy, Source + Pos + kMinCopy, limit);
    }
}

// Codes the item at X and advances X, Y and Command past it; Far skips the tests that only the
// block's last kFarRoom bytes need.
template <bool Far>
[[gnu::always_inline]] inline void TLZR::CodeItem(const std::uint8_t* Source, std::size_t Size, HashTable& table,
                                                  std::uint8_t* Dest, std::size_t& X, std::size_t& Y,
                                                  std::uint32_t& Command) {
    // The run test comes first, so a run is a run item even where a copy would also fit.
    const std::uint32_t R = RunAt<Far>(Source + X, Size - X);
    if (R != 0) {
        Dest[Y] = 0;
        Dest[Y + 1] = static_cast<std::uint8_t>((R - kMinRun) >> 8);
        Dest[Y + 2] = static_cast<std::uint8_t>(R - kMinRun);
        Dest[Y + 3] = Source[X];
        Y += 4;
        X += R;
        Command = (Command << 1) | 1;
        return;
    }
    std::size_t Pos = 0;
    const std::uint32_t Length = Far || Size - X >= kMinCopy ? GetMatch<Far>(Source, X, Size, table, Pos) : 0;
    if (Length != 0) {
        const std::size_t K = ((X - Pos) << 4) + (Length - kMinCopy);
        Dest[Y] = static_cast<std::uint8_t>(K >> 8);
        Dest[Y + 1] = static_cast<std::uint8_t>(K);
        Y += 2;
        X += Length;
        Command = (Command << 1) | 1;
    } else {
        Dest[Y++] = Source[X++];
        Command <<= 1;
    }
}

std::uint16_t TLZR::Compression(const std::uint8_t* Source, std::uint8_t* Dest, std::uint32_t SourceSize) {
    // The table by reference, so that the byte stores to Dest do not make the coder reload it.
    HashTable& table = *Hash;
    table.position.fill(0);
    Dest[0] = kFlagCompressed;
    std::size_t X = 0;
    std::size_t Y = 3;
    std::size_t Z = 1;
    // Indexes as machine words, which address the buffers without a zero extension each.
    const std::size_t Size = SourceSize;
    // The item flags collect behind a marker bit: when it reaches bit 16 the control word is full.
    std::uint32_t Command = 1;
    // A full control word goes out when the next item begins.
    const auto beginItem = [&] {
        if (Command >= 0x10000) {
            Dest[Z] = static_cast<std::uint8_t>(Command >> 8);
            Dest[Z + 1] = static_cast<std::uint8_t>(Command);
            Z = Y;
            Y += 2;
            Command = 1;
        }
    };
    // X only grows, so the items far from the block's end all come first. A loop of their own keeps
    // its values in registers, which the near items' tests would take.
    while (Size - X >= kFarRoom && Y <= Size) {
        beginItem();
        CodeItem<true>(Source, Size, table, Dest, X, Y, Command);
    }
    while (X < Size && Y <= Size) {
        beginItem();
        CodeItem<false>(Source, Size, table, Dest, X, Y, Command);
    }
    // The flags after the last item are zero: the marker moves up to bit 16 and drops out.
    Command = Command == 1 ? 0 : Command << (17 - static_cast<int>(std::bit_width(Command)));
    Dest[Z] = static_cast<std::uint8_t>(Command >> 8);
    Dest[Z + 1] = static_cast<std::uint8_t>(Command);
    if (Y > Size) {
        Dest[0] = kFlagStored;
        if (Size > 0) std::memcpy(Dest + 1, Source, Size);
        Y = Size + 1;
    }
    return static_cast<std::uint16_t>(Y);
}

std::int32_t TLZR::Decompression(const std::uint8_t* Source, std::uint8_t* Dest, std::uint32_t SourceSize) {
    if (SourceSize <= 1) return 0;
    if (Source[0] == kFlagStored) {
        if (SourceSize - 1 > kLzrBlockSize) return -1;
        std::memcpy(Dest, Source + 1, SourceSize - 1);
        return static_cast<std::int32_t>(SourceSize - 1);
    }
    // Any other flag is read as a compressed block. A block of two bytes holds no item.
    if (SourceSize < 3) return 0;
    std::uint32_t X = 0;
    std::uint32_t Y = 3;
    std::uint32_t Command = (static_cast<std::uint32_t>(Source[1]) << 8) | Source[2];
    std::uint32_t Bit = 16;
    while (Y < SourceSize) {
        if (Bit == 0) {
            // A control word is only ever followed by at least one item.
            if (SourceSize - Y < 3) return -1;
            Command = (static_cast<std::uint32_t>(Source[Y]) << 8) | Source[Y + 1];
            Y += 2;
            Bit = 16;
        }
        if (Bit == 16 && SourceSize - Y >= kGroupSourceRoom && kLzrBlockSize - X >= kGroupDestRoom) {
            Bit = DecodeGroup(Source, Y, Dest, X, Command);
            if (Bit == 0) continue;
        }
        if ((Command & 0x8000) == 0) {
            // Literal items in a row are copied in one go; zero flags past the block's end are unused.
            const std::uint32_t flags = Command & 0xFFFF;
            const std::uint32_t zeros = flags == 0 ? Bit : static_cast<std::uint32_t>(__builtin_clz(flags << 16));
            const std::uint32_t n = std::min({zeros, Bit, SourceSize - Y});
            if (kLzrBlockSize - X < n) return -1;
            if (SourceSize - Y >= 16 && kLzrBlockSize - X >= 16)
                std::memcpy(Dest + X, Source + Y, 16);  // one fixed move covers up to 16 literals
            else
                std::memcpy(Dest + X, Source + Y, n);
            X += n;
            Y += n;
            Command <<= n;
            Bit -= n;
            continue;
        }
        if (SourceSize - Y < 2) return -1;
        const std::uint32_t Off = (static_cast<std::uint32_t>(Source[Y]) << 4) | (Source[Y + 1] >> 4);
        if (Off != 0) {
            const std::uint32_t Len = (Source[Y + 1] & 15u) + kMinCopy;
            if (Off > X || kLzrBlockSize - X < Len) return -1;
            std::uint8_t* to = Dest + X;
            const std::uint8_t* from = to - Off;
            if (Off >= 8 && kLzrBlockSize - X >= 24) {
                // Three 8-byte moves cover the longest copy; each reads only bytes already written.
                std::memcpy(to, from, 8);
                std::memcpy(to + 8, from + 8, 8);
                std::memcpy(to + 16, from + 16, 8);
            } else {
                for (std::uint32_t k = 0; k < Len; ++k) to[k] = from[k];
            }
            X += Len;
            Y += 2;
        } else {
            if (SourceSize - Y < 4) return -1;
            const std::uint32_t Len = ((static_cast<std::uint32_t>(Source[Y + 1]) << 8) | Source[Y + 2]) + kMinRun;
            if (kLzrBlockSize - X < Len) return -1;
            std::memset(Dest + X, Source[Y + 3], Len);
            X += Len;
            Y += 4;
        }
        Command <<= 1;
        --Bit;
    }
    return static_cast<std::int32_t>(X);
}

}  // namespace cv3
