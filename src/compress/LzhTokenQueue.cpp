/*
 * Passes blocks through a ring of slots, tracked by three growing totals with written_ <= coded_
 * <= submitted_. Submit hands on a filled block, Work codes it when a thread runs, and WriteNext
 * gives it to the sink and empties its slot for the finder. Finish comes last: its block carries
 * the mark on which Work returns.
 */
#include "compress/LzhTokenQueue.h"

#include <system_error>
#include <utility>

namespace cv3::compress_detail {

LzhTokenQueue::LzhTokenQueue(LzhTokenBlocks& blocks, Coder code, Sink sink)
    : blocks_(blocks), code_(std::move(code)), sink_(std::move(sink)) {}

LzhTokenQueue::~LzhTokenQueue() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool LzhTokenQueue::StartThread() {
    try {
        // No thread may be running yet: assigning over a joinable std::thread terminates the
        // program.
        thread_ = std::thread([this] { Work(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void LzhTokenQueue::Submit() {
    if (!thread_.joinable()) {
        code_(Current());
        ++submitted_;
        ++coded_;
        WriteNext();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        ++submitted_;
    }
    changed_.notify_all();
    // The next block's slot is free once the block it held has reached the sink.
    while (written_ + blocks_.size() <= submitted_) WriteNext();
}

void LzhTokenQueue::Finish() {
    Current().last = true;
    Submit();
    while (written_ < submitted_) WriteNext();
    if (thread_.joinable()) thread_.join();
}

void LzhTokenQueue::WriteNext() {
    if (thread_.joinable()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return coded_ > written_; });
    }
    LzhTokenBlock& block = Slot(written_);
    sink_(block);
    block.count = 0;
    block.size = 0;
    block.last = false;
    ++written_;
}

void LzhTokenQueue::Work() {
    for (;;) {
        LzhTokenBlock* block = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || submitted_ > coded_; });
            // Stopping goes before waiting blocks, so a queue destroyed without Finish leaves them
            // uncoded.
            if (stop_) return;
            block = &Slot(coded_);
        }
        code_(*block);
        // Read before coded_ grows, because from then on WriteNext may clear the flag and the
        // finder refill the slot.
        const bool last = block->last;
        {
            const std::lock_guard lock(mutex_);
            ++coded_;
        }
        changed_.notify_all();
        if (last) return;
    }
}

}  // namespace cv3::compress_detail
