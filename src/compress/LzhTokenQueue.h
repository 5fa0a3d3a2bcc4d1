// The bounded queue between the LZHUF match finder and its Huffman coder.
//
// The finder fills blocks of tokens (a symbol, and for a match its position) on the calling thread.
// Each block is coded into bytes, and the coded blocks reach the sink in the order they were filled,
// always on the calling thread. Until StartThread the coder runs on the calling thread as soon as a
// block is handed on; after it, on a thread of its own, at most a few blocks behind the finder.
// The coder never reads the finder's state, so both orders give the same bytes.
//
// Thread-safety: one calling thread; the coder and the sink are called as described above.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

namespace cv3::compress_detail {

struct LzhTokenBlock {
    static constexpr int kTokens = 4096;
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

class LzhTokenQueue {
public:
    using Coder = std::function<void(LzhTokenBlock&)>;       // fills bytes and size from the tokens
    using Sink = std::function<void(const LzhTokenBlock&)>;  // may throw

    LzhTokenQueue(LzhTokenBlocks& blocks, Coder code, Sink sink);
    // Stops the coder's thread (it finishes the block in hand) and joins it.
    ~LzhTokenQueue();
    LzhTokenQueue(const LzhTokenQueue&) = delete;
    LzhTokenQueue& operator=(const LzhTokenQueue&) = delete;

    // The block the finder fills; an empty one after each Submit.
    LzhTokenBlock& Current() { return Slot(submitted_); }
    // Hands the current block on; waits while every other block is still on its way.
    void Submit();
    // Hands the current block on as the last one and returns when every block has reached the sink.
    void Finish();
    // Moves the coder to a thread of its own; false (the coder stays) when no thread can be started.
    bool StartThread();

private:
    LzhTokenBlock& Slot(std::uint64_t n) { return blocks_[n % blocks_.size()]; }
    void WriteNext();  // the oldest block, once it is coded
    void Work();

    std::span<LzhTokenBlock> blocks_;
    Coder code_;
    Sink sink_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t submitted_ = 0;  // written by the calling thread only, under mutex_ with a coder thread
    std::uint64_t coded_ = 0;      // under mutex_ with a coder thread
    std::uint64_t written_ = 0;    // the calling thread's only
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace cv3::compress_detail
