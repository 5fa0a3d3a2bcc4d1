#include "compress/CodingQueue.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace cv3::compress_detail {

CodingQueue::CodingQueue(std::size_t slots, bool independent, Coder code, Sink sink)
    : code_(std::move(code)), sink_(std::move(sink)), independent_(independent), done_(slots) {}

CodingQueue::~CodingQueue() { Stop(); }

void CodingQueue::UseThreads(std::size_t threads) {
    const std::lock_guard lock(mutex_);
    wanted_ = independent_ ? threads : std::min<std::size_t>(threads, 1);
    threads_.reserve(wanted_);  // a started thread always finds room
}

void CodingQueue::Submit() {
    {
        const std::lock_guard lock(mutex_);
        ++submitted_;
    }
    if (threaded_)
        submittedChanged_.notify_one();
    else
        threaded_ = StartThread(0);
    // The next block's slot is free once the block it held has reached the sink; with no coder
    // thread, the block is coded and written now.
    while (written_ + (threaded_ ? done_.size() : 1) <= submitted_) WriteNext();
}

void CodingQueue::Finish() {
    while (written_ < submitted_) WriteNext();
    Stop();
}

bool CodingQueue::StartThread(std::uint64_t taking) {
    {
        const std::lock_guard lock(mutex_);
        if (stop_ || started_ >= wanted_ || submitted_ - taken_ <= taking) return false;
        ++started_;
    }
    std::thread thread;
    try {
        thread = std::thread([this] {
            StartThread(1);
            Work();
        });
    } catch (const std::exception&) {  // no thread (std::system_error) or no memory for one
        const std::lock_guard lock(mutex_);
        wanted_ = --started_;
        return false;
    }
    {
        const std::lock_guard lock(mutex_);
        if (!stop_) {
            threads_.push_back(std::move(thread));
            return true;
        }
    }
    // Stop has begun, and may not see this thread: it ends at once, and its starter joins it.
    thread.join();
    return false;
}

void CodingQueue::WriteNext() {
    const std::size_t slot = Slot(written_);
    std::exception_ptr failure;
    {
        std::unique_lock lock(mutex_);
        while (!done_[slot].coded) {
            // Without coder threads the calling thread codes every block; with them, coding a later
            // independent block beats sleeping until a coder thread has finished this one.
            if ((independent_ || !threaded_) && taken_ < submitted_)
                CodeNext(lock);
            else
                codedChanged_.wait(lock);
        }
        done_[slot].coded = false;
        failure = std::exchange(done_[slot].failure, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
    sink_(slot);
    ++written_;
}

void CodingQueue::CodeNext(std::unique_lock<std::mutex>& lock) {
    const std::size_t slot = Slot(taken_++);
    lock.unlock();
    std::exception_ptr failure;
    try {
        code_(slot);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    done_[slot].coded = true;
    done_[slot].failure = failure;
}

void CodingQueue::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        submittedChanged_.wait(lock, [this] { return stop_ || taken_ < submitted_; });
        if (stop_) return;
        CodeNext(lock);
        codedChanged_.notify_one();
    }
}

void CodingQueue::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    submittedChanged_.notify_all();
    // A thread that is starting another one adds it before it ends, or joins it itself.
    for (;;) {
        std::thread thread;
        {
            const std::lock_guard lock(mutex_);
            if (threads_.empty()) break;
            thread = std::move(threads_.back());
            threads_.pop_back();
        }
        thread.join();
    }
}

}  // namespace cv3::compress_detail
