/*
 * Runs the match finder on several threads while the calling thread reads input and takes matches.
 * Chunks pass through a ring of slots guarded by three counters: read_ publishes a filled slot,
 * each finder's found reports it searched, and parsed_ frees it for refilling. The finders write
 * to the same match list without a lock, since each entry has one owner.
 */
#include "compress/LzhFinderThreads.h"

#include "compress/LzhFinderPlan.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace cv3::compress_detail {

namespace {
constexpr int N = kRing;
constexpr int F = kLookAhead;

std::uint32_t Packed(LzhMatch m) {
    return static_cast<std::uint32_t>(m.length) | static_cast<std::uint32_t>(m.position) << 8 |
           static_cast<std::uint32_t>(m.first) << 20;
}
}  // namespace

LzhFinderThreads::~LzhFinderThreads() { Stop(); }

void LzhFinderThreads::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    published_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

bool LzhFinderThreads::Start(LzhSearchTree& tree, int s, int threads) {
    // The calling thread and the Huffman coder's keep two more busy.
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    const LzhFinderPlan plan =
        PlanFinders(tree, std::min(threads, kMaxThreads), std::min(kMaxThreads, hardware - 2));
    if (plan.threads == 0) return false;
    chunks_.reset(new (std::nothrow) Chunk[kChunks]());
    if (plan.threads > 1) copies_.reset(new (std::nothrow) LzhSearchTree[plan.threads - 1]);
    if (!chunks_ || (plan.threads > 1 && !copies_)) return false;
    owner_ = plan.owner;
    count_ = plan.threads;
    for (int f = 0; f < count_; ++f) {
        finders_[f].tree = f == 0 ? &tree : &copies_[f - 1];
        // The copies must be complete before a thread starts, because the first finder changes the
        // original tree.
        if (f > 0) copies_[f - 1] = tree;
        finders_[f].s = s;
    }
    try {
        for (int f = 0; f < count_; ++f) threads_[f] = std::thread([this, f] { Work(f); });
    } catch (const std::system_error&) {
        // Finders already started are still waiting, as no chunk has been read, so they stop
        // without having touched `tree`.
        Stop();
        return false;
    }
    return true;
}

bool LzhFinderThreads::Advance() {
    if (current_) {
        if (current_->last) return false;
        ++parsed_;
    }
    while (!inputEnded_ && read_ < parsed_ + kChunks) ReadChunk();
    {
        std::unique_lock lock(mutex_);
        found_.wait(lock, [this] {
            for (int f = 0; f < count_; ++f)
                if (finders_[f].found <= parsed_) return false;
            return true;
        });
    }
    current_ = &Slot(parsed_);
    next_ = current_->bytes;
    end_ = next_ + current_->count;
    match_ = current_->matches;
    // An input that fills its chunks exactly ends with an empty last chunk: no byte follows, but
    // match_ now points at the matches of the look-ahead's remaining positions.
    return next_ != end_;
}

void LzhFinderThreads::ReadChunk() {
    // read_ changes only here, on this thread: reading it outside the lock is safe.
    Chunk& chunk = Slot(read_);
    int n = 0;
    std::uint8_t c = 0;
    while (n < kChunk && in_.Get(c)) chunk.bytes[n++] = c;
    chunk.count = n;
    chunk.last = inputEnded_ = n < kChunk;
    {
        const std::lock_guard lock(mutex_);
        ++read_;
    }
    published_.notify_all();
}

void LzhFinderThreads::Work(int f) {
    for (std::uint64_t n = 0;; ++n) {
        {
            std::unique_lock lock(mutex_);
            published_.wait(lock, [&] { return stop_ || read_ > n; });
            if (stop_) return;
        }
        Chunk& chunk = Slot(n);
        // Taken before found is raised: after that the calling thread may refill the slot.
        const bool last = chunk.last;
        Find(f, chunk);
        {
            const std::lock_guard lock(mutex_);
            ++finders_[f].found;
        }
        found_.notify_one();
        if (last) return;
    }
}

void LzhFinderThreads::Find(int f, Chunk& chunk) {
    Finder& finder = finders_[f];
    LzhSearchTree& tree = *finder.tree;
    const std::uint8_t* const owner = owner_.data();
    const auto mine = static_cast<std::uint8_t>(f);
    std::uint32_t* match = chunk.matches;
    int s = finder.s;
    // As the parser steps: the position at s leaves the ring, then (but for the last step at the
    // end) the one F bytes before s enters the look-ahead's front.
    const auto leave = [&] {
        // The old byte at s names the tree the position is in, so this must run before Put
        // overwrites it.
        if (owner[tree.text_buf[s]] == mine) tree.Delete(s);
    };
    const auto enter = [&] {
        s = (s + 1) & (N - 1);
        const int r = (s + N - F) & (N - 1);
        if (owner[tree.text_buf[r]] == mine) *match = Packed(tree.Insert(r));
        // Advances for positions of other owners too, which keeps every finder's index in step
        // with the insert order.
        ++match;
    };
    for (int i = 0; i < chunk.count; ++i) {
        leave();
        tree.Put(s, chunk.bytes[i]);
        enter();
    }
    if (chunk.last) {
        // Drains the look-ahead with 59 more inserts, so a chunk yields at most 2048 + 59 matches,
        // within the array's 2108.
        for (int len = F - 1; len > 0; --len) {
            leave();
            enter();
        }
        leave();
        s = (s + 1) & (N - 1);
    }
    finder.s = s;
}

}  // namespace cv3::compress_detail
