// The LZHUF match finder split over threads by first byte.
//
// Each finder thread owns the search trees of some first bytes (LzhSearchTree.h), on its own copy of
// the trees and the ring (the first thread on the caller's own). The calling thread reads the input in chunks through the LzhReadProc (the
// callback stays on it) and hands them to every finder; each finder replays every byte of a chunk
// into its ring but inserts and deletes only the positions whose first byte it owns, so its trees
// and their matches are those of a single finder. A chunk's matches land in one list in insert
// order, each written by its owner, and the parser on the calling thread takes them in that order
// once every finder is through the chunk. A few chunks are in flight, so reading overlaps finding.
//
// Thread-safety: one calling thread; the finder threads are this object's own, started by Start
// and joined by the destructor.
#pragma once

#include "compress/Lzh.h"
#include "compress/LzhSearchTree.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace cv3::compress_detail {

class LzhFinderThreads {
public:
    static constexpr int kMaxThreads = 4;
    static constexpr int kChunk = 2048;  // input bytes per chunk
    static constexpr int kChunks = 3;    // chunks in flight

    explicit LzhFinderThreads(LzhReadProc& in) : in_(in) {}
    // Stops the finders (each ends the chunk in hand) and joins them.
    ~LzhFinderThreads();
    LzhFinderThreads(const LzhFinderThreads&) = delete;
    LzhFinderThreads& operator=(const LzhFinderThreads&) = delete;

    // Continues the finder of `tree`, whose next ring byte to write is at s and whose look-ahead is
    // full, on `threads` threads (1..kMaxThreads), or with threads == 0 on as many as the hardware
    // and the bytes in the ring make worthwhile. The first thread takes `tree` over: the caller
    // must leave it alone until this object is gone. False, with nothing read, no thread left and
    // `tree` untouched, where that is none or no thread or memory can be had: the caller goes on
    // with `tree`.
    bool Start(LzhSearchTree& tree, int s, int threads);
    int Count() const { return count_; }

    // The parser's side: the next input byte (false at the end of the input), and the match of the
    // next insert. Each byte read is followed by one insert; after the end, the look-ahead's
    // remaining positions but the last are inserted.
    bool Get(std::uint8_t& c) {
        if (next_ == end_ && !Advance()) return false;
        c = *next_++;
        return true;
    }
    LzhMatch Next() {
        const std::uint32_t m = *match_++;
        return {static_cast<int>(m & 0xFF), static_cast<int>((m >> 8) & 0xFFF), static_cast<std::uint8_t>(m >> 20)};
    }

private:
    struct Chunk {
        std::uint8_t bytes[kChunk];
        int count = 0;
        bool last = false;  // the input ends after this chunk
        std::uint32_t matches[kChunk + kLookAhead];  // length | position << 8 | first << 20, in insert order
    };
    struct alignas(64) Finder {
        LzhSearchTree* tree = nullptr;
        int s = 0;
        std::uint64_t found = 0;  // chunks done; under mutex_
    };

    bool Advance();  // hands back the chunk parsed, reads into free slots, waits for the next
    void ReadChunk();
    void Work(int f);
    void Find(int f, Chunk& chunk);
    Chunk& Slot(std::uint64_t n) { return chunks_[n % kChunks]; }
    void Stop();

    LzhReadProc& in_;
    std::unique_ptr<Chunk[]> chunks_;
    std::unique_ptr<LzhSearchTree[]> copies_;  // the trees of the threads but the first
    std::array<Finder, kMaxThreads> finders_;
    int count_ = 0;                        // finder threads
    std::array<std::uint8_t, 256> owner_{};  // the finder of each first byte
    std::array<std::thread, kMaxThreads> threads_;
    std::mutex mutex_;
    std::condition_variable published_;  // finders wait for chunks
    std::condition_variable found_;      // the parser waits for finders
    std::uint64_t read_ = 0;             // chunks handed to the finders; under mutex_
    bool stop_ = false;                  // under mutex_
    // The parser's, on the calling thread only.
    std::uint64_t parsed_ = 0;  // chunks the parser is through with
    bool inputEnded_ = false;
    const Chunk* current_ = nullptr;
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    const std::uint32_t* match_ = nullptr;
};

}  // namespace cv3::compress_detail
