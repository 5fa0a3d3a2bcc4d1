// The bounded queue between a producer of blocks, their coders and the sink of the coded blocks.
//
// The calling thread fills the block in the current slot and submits it. Each block is coded, and
// the coded blocks reach the sink in the order they were submitted, always on the calling thread.
// Until UseThreads the calling thread codes a block as soon as it is submitted; after it, coder
// threads take the blocks in their order, at most as many slots ahead of the sink as the queue has.
// The calling thread starts the first coder thread when a block waits, and each coder thread starts
// the next one while more blocks wait, so that no thread's start holds up the rest.
// A queue of dependent blocks has one coder thread at most, which codes them one after another, so
// a coder may carry its state from block to block. Independent blocks (each codes on its own; the
// coder is told its slot) may have several, and the calling thread, rather than wait for the oldest
// block, codes the next one itself. The output is the same either way.
//
// An exception of the coder reaches the calling thread from the call that would have handed that
// block to the sink, as it would with no threads; exceptions of the sink pass through. Every coder
// thread has been joined when the queue is destroyed.
//
// Thread-safety: one calling thread; the coder and the sink are called as described above.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cv3::compress_detail {

class CodingQueue {
public:
    using Coder = std::function<void(std::size_t slot)>;  // codes the slot's block
    using Sink = std::function<void(std::size_t slot)>;   // takes the slot's coded block

    CodingQueue(std::size_t slots, bool independent, Coder code, Sink sink);
    // Stops the coder threads (each finishes the block in hand) and joins them.
    ~CodingQueue();
    CodingQueue(const CodingQueue&) = delete;
    CodingQueue& operator=(const CodingQueue&) = delete;

    // The slot of the block the calling thread fills next; it has reached the sink, if it held one.
    std::size_t Current() const { return Slot(submitted_); }
    // Hands the current block on; waits while every other slot is still on its way to the sink.
    void Submit();
    // Returns when every submitted block has reached the sink; the coder threads have ended then.
    void Finish();
    // Moves the coding to up to `threads` threads of their own (one for dependent blocks), from the
    // next Submit on; the calling thread goes on coding where none can be started.
    void UseThreads(std::size_t threads);

private:
    struct Done {
        bool coded = false;
        std::exception_ptr failure;
    };

    std::size_t Slot(std::uint64_t n) const { return static_cast<std::size_t>(n % done_.size()); }
    void WriteNext();  // the oldest block, once it is coded
    // Codes the next block not yet taken; called and returns with the lock held, which it releases
    // while it codes.
    void CodeNext(std::unique_lock<std::mutex>& lock);
    // Starts one more coder thread while fewer than wanted run and more than `taking` blocks wait
    // to be taken; false when none was started.
    bool StartThread(std::uint64_t taking);
    void Work();
    void Stop();

    Coder code_;
    Sink sink_;
    const bool independent_;
    std::mutex mutex_;
    std::condition_variable submittedChanged_;  // the coder threads wait for blocks
    std::condition_variable codedChanged_;      // the calling thread waits for coded blocks
    std::vector<Done> done_;                    // per slot, under mutex_ with coder threads
    std::uint64_t submitted_ = 0;               // written by the calling thread only, under mutex_
    std::uint64_t taken_ = 0;                   // the next block a coder takes, under mutex_
    std::uint64_t written_ = 0;                 // the calling thread's only
    bool stop_ = false;                         // under mutex_
    bool threaded_ = false;                     // the calling thread's only: a coder thread was started
    std::size_t wanted_ = 0;                    // under mutex_
    std::size_t started_ = 0;                   // under mutex_
    std::vector<std::thread> threads_;          // under mutex_
};

}  // namespace cv3::compress_detail
