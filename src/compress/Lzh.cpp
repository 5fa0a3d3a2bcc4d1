#include "compress/Lzh.h"

#include "compress/CodingQueue.h"
#include "compress/LzhCodeTable.h"
#include "compress/LzhFinderThreads.h"
#include "compress/LzhSearchTree.h"
#include "compress/LzhTokenBlock.h"
#include "toolkit/ScopeExit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace cv3 {

namespace {

constexpr int N = compress_detail::kRing;
constexpr int F = compress_detail::kLookAhead;
constexpr int THRESHOLD = compress_detail::kThreshold;
constexpr int N_CHAR = compress_detail::kSymbols;  // 314
constexpr int T = compress_detail::kNodes;         // 627
constexpr int R = compress_detail::kRoot;
constexpr unsigned MAX_FREQ = 0x8000;
constexpr const char* kNoMemory = "LZH : Cannot get memory for dictionary tables";
constexpr int kRun = 32768;  // the decoder's output goes to WriteProc in pieces of this size
// No code is longer than this: a leaf d levels deep needs a root frequency of at least the (d + 2)nd
// Fibonacci number, and the root never passes 0x8000, so no path exceeds 21 steps.
constexpr int kLongestCode = 24;
constexpr int kPositionBits = 14;  // the longest position code, upper part and lower 6 bits

// The prefix code of a match position's upper 6 bits: canonical, lengths 3 to 8, codes left-aligned
// in a byte, plus the two decoding tables indexed by the next 8 bits of the stream.
struct PositionCode {
    std::array<std::uint8_t, 64> p_len{};
    std::array<std::uint8_t, 64> p_code{};
    std::array<std::uint8_t, 256> d_code{};
    std::array<std::uint8_t, 256> d_len{};
};

constexpr PositionCode MakePositionCode() {
    PositionCode pc;
    unsigned code = 0;
    unsigned previous = 3;
    for (unsigned u = 0; u < 64; ++u) {
        const unsigned len = u < 1 ? 3 : u < 4 ? 4 : u < 12 ? 5 : u < 24 ? 6 : u < 48 ? 7 : 8;
        if (u > 0) code = (code + 1) << (len - previous);
        previous = len;
        pc.p_len[u] = static_cast<std::uint8_t>(len);
        pc.p_code[u] = static_cast<std::uint8_t>(code << (8 - len));
        for (unsigned tail = 0; tail < (1u << (8 - len)); ++tail) {
            pc.d_code[pc.p_code[u] | tail] = static_cast<std::uint8_t>(u);
            pc.d_len[pc.p_code[u] | tail] = static_cast<std::uint8_t>(len);
        }
    }
    return pc;
}

constexpr PositionCode kPosition = MakePositionCode();
static_assert(kPosition.p_code[1] == 0x20 && kPosition.p_code[11] == 0x88 && kPosition.p_code[24] == 0xC0 &&
              kPosition.p_code[47] == 0xEE && kPosition.p_code[63] == 0xFF);

// A match nearer than 8 bytes is written from kRepeat bytes that repeat its period, at
// kModulo[distance][k] = k % distance.
constexpr int kRepeat = 7 + 8;
constexpr std::array<std::array<std::uint8_t, kRepeat>, 8> kModulo = [] {
    std::array<std::array<std::uint8_t, kRepeat>, 8> table{};
    for (int distance = 1; distance < 8; ++distance)
        for (int k = 0; k < kRepeat; ++k) table[distance][k] = static_cast<std::uint8_t>(k % distance);
    return table;
}();

// The highest index l with freq[l] < k, given that freq[from - 1] < k and that the frequencies from
// there on ascend to entries of 0xFFFF: four at a time. Every frequency below the root is under
// 0x8000 and so is k. With a lane's top bit set, taking k from it cannot borrow from the next lane,
// and the top bit stays set exactly when the lane's lower 15 bits are at least k; a lane of 0xFFFF
// has its top bit set anyway. The first lane in memory is the lowest in the word.
int LastBelow(const std::uint16_t* freq, int from, unsigned k) {
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t kTops = 0x8000800080008000u;
    const std::uint64_t ks = k * 0x0001000100010001u;
    for (int i = from;; i += 4) {
        std::uint64_t lanes;
        std::memcpy(&lanes, &freq[i], sizeof lanes);
        if (const std::uint64_t reached = ((((lanes | kTops) - ks) | lanes) & kTops))
            return i + std::countr_zero(reached) / 16 - 1;
    }
}

}  // namespace

// Every entry starts at 0 (see LzhSearchTree).
struct TLZH::Tables {
    compress_detail::LzhSearchTree tree;
    // The coder's tables start on a cache line of their own (see TLZH::putlen).
    // Ascending over the nodes; freq[T] and the three after it (0xFFFF) bound the searches.
    alignas(64) std::uint16_t freq[T + 4];
    std::int16_t prnt[T + N_CHAR];
    std::int16_t son[T];
    compress_detail::LzhCodeTable code;  // the decoder's
    alignas(64) std::uint8_t window[N + kRun + F + 7];  // the decoder's output; see LZHUnpack
};

TLZH::TLZH() = default;
TLZH::~TLZH() = default;

void TLZH::InitLZH() {
    getbuf = 0;
    getlen = 0;
    putlen = 0;
    putbuf = 0;
    padbits = 0;
    inputEnded = false;
    textsize = 0;
    codesize = 0;
    t.reset(new (std::nothrow) Tables());
    if (!t) throw ElzhException(kNoMemory);
}

void TLZH::EndLZH() { t.reset(); }

void TLZH::StartHuff() {
    std::uint16_t* const freq = t->freq;
    std::int16_t* const prnt = t->prnt;
    std::int16_t* const son = t->son;
    for (int i = 0; i < N_CHAR; ++i) {
        freq[i] = 1;
        son[i] = static_cast<std::int16_t>(i + T);
        prnt[i + T] = static_cast<std::int16_t>(i);
    }
    for (int i = 0, j = N_CHAR; j <= R; i += 2, ++j) {
        freq[j] = static_cast<std::uint16_t>(freq[i] + freq[i + 1]);
        son[j] = static_cast<std::int16_t>(i);
        prnt[i] = prnt[i + 1] = static_cast<std::int16_t>(j);
    }
    std::fill(freq + T, std::end(t->freq), 0xFFFF);
    prnt[R] = 0;
    t->code.Reset();
}

void TLZH::reconst() {
    std::uint16_t* const freq = t->freq;
    std::int16_t* const prnt = t->prnt;
    std::int16_t* const son = t->son;
    int j = 0;
    for (int i = 0; i < T; ++i) {
        if (son[i] >= T) {
            freq[j] = static_cast<std::uint16_t>((freq[i] + 1) / 2);
            son[j] = son[i];
            ++j;
        }
    }
    for (int i = 0, j2 = N_CHAR; j2 < T; i += 2, ++j2) {
        const unsigned f = freq[i] + freq[i + 1];
        int k = j2 - 1;
        while (f < freq[k]) --k;
        ++k;
        std::memmove(&freq[k + 1], &freq[k], static_cast<std::size_t>(j2 - k) * sizeof freq[0]);
        freq[k] = static_cast<std::uint16_t>(f);
        std::memmove(&son[k + 1], &son[k], static_cast<std::size_t>(j2 - k) * sizeof son[0]);
        son[k] = static_cast<std::int16_t>(i);
    }
    for (int i = 0; i < T; ++i) {
        const int k = son[i];
        prnt[k] = static_cast<std::int16_t>(i);
        if (k < T) prnt[k + 1] = static_cast<std::int16_t>(i);
    }
    t->code.Reset();
}

template <bool Decoding>
void TLZH::update(int c) {
    std::uint16_t* const freq = t->freq;
    std::int16_t* const prnt = t->prnt;
    std::int16_t* const son = t->son;
    if (freq[R] == MAX_FREQ) reconst();
    c = prnt[c + T];
    do {
        const unsigned k = ++freq[c];
        if (k > freq[c + 1]) {
            // The node moves to l, the highest node with a frequency below k. The hop is a few
            // nodes long mostly, so a scan beats a binary search.
            const int l = LastBelow(freq, c + 2, k);
            freq[c] = freq[l];
            freq[l] = static_cast<std::uint16_t>(k);
            const int i = son[c];
            prnt[i] = static_cast<std::int16_t>(l);
            if (i < T) prnt[i + 1] = static_cast<std::int16_t>(l);
            const int j = son[l];
            son[l] = static_cast<std::int16_t>(i);
            prnt[j] = static_cast<std::int16_t>(c);
            if (j < T) prnt[j + 1] = static_cast<std::int16_t>(c);
            son[c] = static_cast<std::int16_t>(j);
            if constexpr (Decoding) t->code.Exchanged(son, c, l);
            c = l;
        }
    } while ((c = prnt[c]) != 0);
}

void TLZH::Putcode(int l, std::uint64_t c) {
    putbuf |= c >> putlen;
    putlen += l;
    while (putlen >= 8) {
        *putnext++ = static_cast<std::uint8_t>(putbuf >> 56);
        putbuf <<= 8;
        putlen -= 8;
        ++codesize;
    }
}

void TLZH::EncodeChar(int c) {
    // The path is sent root first; it is at most kLongestCode long, so it always fits the 64-bit
    // buffer.
    const std::int16_t* const prnt = t->prnt;
    std::uint64_t code = 0;
    int len = 0;
    int k = prnt[c + T];
    do {
        code = (code >> 1) | (static_cast<std::uint64_t>(k & 1) << 63);
        ++len;
    } while ((k = prnt[k]) != R);
    Putcode(len, code);
    update<false>(c);
}

void TLZH::EncodePosition(unsigned c) {
    const unsigned u = c >> 6;
    Putcode(kPosition.p_len[u], static_cast<std::uint64_t>(kPosition.p_code[u]) << 56);
    Putcode(6, static_cast<std::uint64_t>(c & 0x3F) << 58);
}

void TLZH::EncodeEnd() {
    if (putlen > 0) {
        *putnext++ = static_cast<std::uint8_t>(putbuf >> 56);
        ++codesize;
    }
}

void TLZH::CodeBlock(compress_detail::LzhTokenBlock& block) {
    putnext = block.bytes.data();
    for (int n = 0; n < block.count; ++n) {
        const std::uint32_t token = block.tokens[n];
        const int c = static_cast<int>(token & 0xFFFF);
        EncodeChar(c);
        if (c >= 256) EncodePosition(token >> 16);
    }
    if (block.last) EncodeEnd();
    block.size = static_cast<std::size_t>(putnext - block.bytes.data());
}

void TLZH::FillBits(LzhReadProc& ReadProc) {
    // Past the end of the input the stream reads as zero bits, which are counted.
    while (getlen <= 56) {
        std::uint8_t byte = 0;
        if (inputEnded || !ReadProc.Get(byte)) {
            inputEnded = true;
            byte = 0;
            padbits += 8;
        }
        getbuf |= static_cast<std::uint64_t>(byte) << (56 - getlen);
        getlen += 8;
    }
}

std::int64_t TLZH::BitsPastEnd() const { return padbits > getlen ? padbits - getlen : 0; }

unsigned TLZH::TakeBits(int n) {
    const auto bits = static_cast<unsigned>(getbuf >> (64 - n));
    getbuf <<= n;
    getlen -= n;
    return bits;
}

int TLZH::DecodeChar() {
    const std::int16_t* const son = t->son;
    const compress_detail::LzhCodeTable::Step step = t->code.Lookup(son, getbuf);
    std::uint64_t bits = getbuf << step.bits;
    int used = step.bits;
    int c = son[step.position];
    while (c < T) {
        c = son[c + static_cast<int>(bits >> 63)];
        bits <<= 1;
        ++used;
    }
    getbuf = bits;
    getlen -= used;
    c -= T;
    update<true>(c);
    return c;
}

int TLZH::DecodePosition() {
    // The byte's leading bits are the prefix code of the upper 6 bits; the code's remaining bits
    // after the byte complete the lower 6.
    const unsigned i = static_cast<unsigned>(getbuf >> 56);
    const unsigned low = TakeBits(6 + kPosition.d_len[i]);
    return static_cast<int>((static_cast<unsigned>(kPosition.d_code[i]) << 6) | (low & 0x3F));
}

namespace {

// The parse between two tokens: the ring position leaving next (s), the look-ahead's front (r) and
// length, and the match found for r.
struct ParseState {
    int s = 0;
    int r = N - F;
    int len = 0;
    compress_detail::LzhMatch match;
    bool ended = false;  // the input has ended
};

// The match finder on the calling thread.
struct OwnFinder {
    LzhReadProc& in;
    compress_detail::LzhSearchTree& tree;
    bool Get(std::uint8_t& c) { return in.Get(c); }
    void Put(int s, std::uint8_t c) { tree.Put(s, c); }
    void Delete(int p) { tree.Delete(p); }
    compress_detail::LzhMatch Insert(int r) { return tree.Insert(r); }
};

// The match finder on threads of its own, which also reads the input and keeps the ring.
struct ThreadedFinder {
    compress_detail::LzhFinderThreads& threads;
    bool Get(std::uint8_t& c) { return threads.Get(c); }
    void Put(int, std::uint8_t) {}
    void Delete(int) {}
    compress_detail::LzhMatch Insert(int) { return threads.Next(); }
};

// Codes tokens for the matches that `finder` finds until the input is coded or, at a token before
// the end of the input, textsize has reached `until`.
template <class Finder, class Code>
void Parse(Finder& finder, ParseState& state, std::int64_t& textsize, std::int64_t until, const Code& code) {
    // In locals: the ring's byte stores could otherwise alias the state.
    int s = state.s;
    int r = state.r;
    int len = state.len;
    compress_detail::LzhMatch match = state.match;
    bool ended = state.ended;
    do {
        if (match.length > len) match.length = len;
        int last = 1;
        if (match.length <= THRESHOLD) {
            code(match.first);
        } else {
            last = match.length;
            code(static_cast<std::uint32_t>(255 - THRESHOLD + last) | static_cast<std::uint32_t>(match.position) << 16);
        }
        int i = 0;
        std::uint8_t c = 0;
        while (i < last && finder.Get(c)) {
            finder.Delete(s);
            finder.Put(s, c);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            match = finder.Insert(r);
            ++i;
        }
        textsize += i;
        if (i < last) ended = true;
        while (i++ < last) {
            finder.Delete(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len) match = finder.Insert(r);
        }
    } while (len > 0 && (ended || textsize < until));
    state = {s, r, len, match, ended};
}

}  // namespace

std::int64_t TLZH::LZHPack(LzhReadProc& ReadProc, LzhWriteProc& WriteProc) {
    InitLZH();
    const compress_detail::OnExit release{[this] { EndLZH(); }};
    const std::unique_ptr<compress_detail::LzhTokenBlocks> blocks(new (std::nothrow) compress_detail::LzhTokenBlocks);
    if (!blocks) throw ElzhException(kNoMemory);
    compress_detail::LzhTokenBlocks& slots = *blocks;
    // Dependent blocks: the Huffman coder's state goes from block to block.
    compress_detail::CodingQueue queue(
        slots.size(), false, [this, &slots](std::size_t slot) { CodeBlock(slots[slot]); },
        [&WriteProc, &slots](std::size_t slot) {
            compress_detail::LzhTokenBlock& block = slots[slot];
            WriteProc.Write(block.bytes.data(), block.size);
            block.count = 0;
            block.size = 0;
        });
    bool threaded = false;
    // Hands a token to the coder.
    const auto code = [&](std::uint32_t token) {
        compress_detail::LzhTokenBlock& block = slots[queue.Current()];
        block.tokens[block.count++] = token;
        if (block.count < compress_detail::LzhTokenBlock::kTokens) return;
        if (!threaded && textsize >= CoderThreadFrom) {
            queue.UseThreads(1);
            threaded = true;
        }
        queue.Submit();
    };
    FinderThreadsUsed = 0;
    compress_detail::LzhSearchTree& tree = t->tree;
    std::uint8_t* const text_buf = tree.text_buf;
    StartHuff();
    tree.Init();
    ParseState state;
    std::memset(text_buf, ' ', static_cast<std::size_t>(state.r));
    std::uint8_t c = 0;
    while (state.len < F && ReadProc.Get(c)) text_buf[state.r + state.len++] = c;
    textsize = state.len;
    state.ended = state.len < F;
    for (int i = 1; i <= F; ++i) tree.Insert(state.r - i);
    state.match = tree.Insert(state.r);
    OwnFinder own{ReadProc, tree};
    Parse(own, state, textsize, FinderThreadsFrom, code);
    if (state.len > 0) {
        compress_detail::LzhFinderThreads threads(ReadProc);
        if (threads.Start(tree, state.s, FinderThreads)) {
            FinderThreadsUsed = threads.Count();
            ThreadedFinder split{threads};
            Parse(split, state, textsize, INT64_MAX, code);
        } else {
            Parse(own, state, textsize, INT64_MAX, code);
        }
    }
    slots[queue.Current()].last = true;
    queue.Submit();
    queue.Finish();
    WriteProc.Drain();
    return textsize;
}

std::int64_t TLZH::LZHUnpack(std::int64_t size, LzhReadProc& ReadProc, LzhWriteProc& WriteProc) {
    InitLZH();
    const compress_detail::OnExit release{[this] { EndLZH(); }};
    StartHuff();
    // The output is decoded into a straight window whose N bytes before `out` are the ring: ring
    // position 4036 + k is window position N + k, so the ring's unwritten tail 4036..4095 (zeros)
    // comes first and its spaces follow. Every kRun bytes go to WriteProc in one piece and the
    // last N move to the front.
    std::uint8_t* const window = t->window;
    std::memset(window + F, ' ', N - F);
    std::uint8_t* const start = window + N;
    std::uint8_t* out = start;
    std::int64_t count = 0;
    while (count < size) {
        if (getlen < kLongestCode + kPositionBits) FillBits(ReadProc);
        const int c = DecodeChar();
        if (c < 256) {
            *out++ = static_cast<std::uint8_t>(c);
            ++count;
        } else {
            const int distance = DecodePosition() + 1;
            const int j = c - 255 + THRESHOLD;
            const std::uint8_t* from = out - distance;
            // The window has room for the up to 7 bytes that the last 8-byte move writes beyond the
            // match.
            if (distance >= 8) {
                // Each move reads only bytes already written.
                for (int k = 0; k < j; k += 8) std::memcpy(out + k, from + k, 8);
            } else {
                // A nearer match repeats its first `distance` bytes (a run, mostly). They are laid out
                // once, long enough to take any 8 bytes of the repeat from, so no move waits for the
                // bytes the one before it wrote.
                std::uint8_t repeat[kRepeat];
                for (int k = 0; k < kRepeat; ++k) repeat[k] = from[kModulo[distance][k]];
                const int step = 8 % distance;
                for (int k = 0, phase = 0; k < j; k += 8) {
                    std::memcpy(out + k, repeat + phase, 8);
                    phase += step;
                    if (phase >= distance) phase -= distance;
                }
            }
            out += j;
            count += j;
        }
        if (out - start >= kRun) {
            WriteProc.Write(start, static_cast<std::size_t>(out - start));
            std::memmove(window, out - N, N);
            out = start;
        }
        if (BitsPastEnd() > 16) break;
    }
    WriteProc.Write(start, static_cast<std::size_t>(out - start));
    WriteProc.Drain();
    return count;
}

}  // namespace cv3
