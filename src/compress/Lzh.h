// TLZH: the LZHUF codec.
//
// LZSS over a 4096-byte ring (matches of 3 to 60 bytes found with ordered search trees) whose 314
// symbols (256 byte values, 58 match lengths) are coded with an adaptive Huffman code; match
// positions get a fixed prefix code for their upper 6 bits followed by the lower 6 bits. The whole
// input is one bit stream, most significant bit first, with no header and no end code: the decoder
// must be told the uncompressed size.
//
// Bytes come from an LzhReadProc and go to an LzhWriteProc. Both are windows over their owner's
// buffer: the codec takes or puts a byte with one compare, and the owner's refill or flush runs once
// per window, so buffering never shows in the coded stream.
//
// LZHPack of a larger input runs the Huffman coder and then the match finder on threads of their
// own (see CoderThreadFrom and FinderThreadsFrom); they are joined before LZHPack returns or throws,
// the callbacks run on the calling thread only, and the coded stream is the same on any number of
// threads.
//
// Thread-safety: a TLZH may be used by one thread at a time; distinct objects are independent.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace cv3 {

// The codec's own failure ("LZH : Cannot get memory for dictionary tables").
class ElzhException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The byte source: LZHPack's input, LZHUnpack's coded stream.
class LzhReadProc {
public:
    virtual ~LzhReadProc() = default;

    // Takes the next byte; false at the end of the input.
    bool Get(std::uint8_t& byte) {
        if (next_ == end_ && !Refill()) return false;
        byte = *next_++;
        return true;
    }

protected:
    // Makes the next bytes available through SetWindow; false (and no window) at the end of the
    // input. May throw; the exception passes through the codec.
    virtual bool Refill() = 0;
    void SetWindow(const std::uint8_t* data, std::size_t size) {
        next_ = data;
        end_ = data + size;
    }

private:
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

// The byte sink: LZHPack's coded stream, LZHUnpack's output.
class LzhWriteProc {
public:
    virtual ~LzhWriteProc() = default;

    void Put(std::uint8_t byte) {
        if (next_ == end_) Flush();
        *next_++ = byte;
    }

    void Write(const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            if (next_ == end_) Flush();
            const std::size_t n = std::min(size, static_cast<std::size_t>(end_ - next_));
            std::memcpy(next_, data, n);
            next_ += n;
            data += n;
            size -= n;
        }
    }

    // Hands the bytes put so far to the owner (Flush, even when there are none).
    void Drain() { Flush(); }

protected:
    // Takes the Pending() bytes (there may be none, and before the first SetWindow there is no
    // buffer) and calls SetWindow with a buffer of at least one byte. May throw.
    virtual void Flush() = 0;
    void SetWindow(std::uint8_t* data, std::size_t size) {
        begin_ = next_ = data;
        end_ = data + size;
    }
    const std::uint8_t* PendingData() const { return begin_; }
    std::size_t Pending() const { return static_cast<std::size_t>(next_ - begin_); }

private:
    std::uint8_t* begin_ = nullptr;
    std::uint8_t* next_ = nullptr;
    std::uint8_t* end_ = nullptr;
};

namespace compress_detail {
struct LzhTokenBlock;
}

class TLZH {
public:
    TLZH();
    ~TLZH();
    TLZH(const TLZH&) = delete;
    TLZH& operator=(const TLZH&) = delete;

    // Once LZHPack has read this many bytes, the Huffman coder moves to a thread of its own behind
    // a bounded queue of the match finder's tokens (smaller inputs do not pay for a thread). The
    // coded stream is the same either way, and the callbacks always run on the calling thread.
    std::int64_t CoderThreadFrom = 65536;

    // Once LZHPack has read this many bytes, the match finder may move to threads of its own, each
    // owning the search trees of some first bytes (compress/LzhFinderThreads.h): FinderThreads of
    // them (at most 4), or with 0 as many as the hardware and the bytes read so far make
    // worthwhile, which may be none. The coded stream is the same either way.
    std::int64_t FinderThreadsFrom = 32768;
    int FinderThreads = 0;
    // How many finder threads the last LZHPack ran (0: it found every match on the calling thread).
    int FinderThreadsUsed = 0;

    // Codes everything that ReadProc delivers into WriteProc, drains WriteProc and returns the
    // number of input bytes. The tables are allocated for the call: ElzhException when that fails.
    // Exceptions of either callback pass through after the tables are released.
    std::int64_t LZHPack(LzhReadProc& ReadProc, LzhWriteProc& WriteProc);

    // Decodes from ReadProc until at least size bytes have been written to WriteProc (a damaged
    // stream whose last match runs past size writes up to 59 more), then drains WriteProc. Returns
    // the number of bytes written. A stream that ends too soon stops the decoder once it has consumed
    // more than 16 bits past the end of the input; the result is then less than size. A complete
    // stream never needs a bit beyond its last byte. Never reads or writes outside its own tables.
    std::int64_t LZHUnpack(std::int64_t size, LzhReadProc& ReadProc, LzhWriteProc& WriteProc);

private:
    struct Tables;

    void InitLZH();
    void EndLZH();
    void StartHuff();
    // Counts symbol c once more and keeps the tree in order; the decoder's table follows the swaps
    // (Decoding), which the coder does not pay for.
    template <bool Decoding>
    void update(int c);
    void reconst();
    // The Huffman coder: codes a block of the match finder's tokens into the block's bytes.
    void CodeBlock(compress_detail::LzhTokenBlock& block);
    void EncodeChar(int c);
    void EncodePosition(unsigned c);
    void EncodeEnd();
    void Putcode(int l, std::uint64_t c);
    // The decoder refills getbuf once per symbol, with enough bits for the longest symbol and
    // position codes; these take bits from it without checking.
    int DecodeChar();
    int DecodePosition();
    void FillBits(LzhReadProc& ReadProc);
    unsigned TakeBits(int n);  // n = 1..32
    std::int64_t BitsPastEnd() const;

    std::unique_ptr<Tables> t;
    // The bit buffers are 64 bits wide: the next bit to read or the first pending bit is bit 63.
    std::uint64_t getbuf = 0;
    int getlen = 0;
    // The coder's fields and the finder's on cache lines of their own: with the coder on its own
    // thread, stores to fields that share a line with the other's would slow down both.
    alignas(64) int putlen = 0;
    std::uint64_t putbuf = 0;
    std::uint8_t* putnext = nullptr;  // where the coder puts its next byte
    std::int64_t codesize = 0;
    std::int64_t padbits = 0;  // zero bits appended to getbuf after the input ended
    bool inputEnded = false;
    alignas(64) std::int64_t textsize = 0;
};

}  // namespace cv3
