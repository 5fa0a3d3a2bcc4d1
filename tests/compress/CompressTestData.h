// Inputs and small helpers shared by the compression tests.
#pragma once

#include "compress/Lzh.h"
#include "compress/Stream.h"

#include <cstdint>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace cv3::test {

using Bytes = std::vector<std::uint8_t>;

// "21 48 5A" -> {0x21, 0x48, 0x5A}.
inline Bytes Hex(const std::string& text) {
    Bytes bytes;
    std::istringstream in(text);
    unsigned value = 0;
    while (in >> std::hex >> value) bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

inline Bytes Repeat(const std::string& piece, std::size_t times) {
    Bytes bytes;
    for (std::size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

// The first `period` letters of the alphabet over and over, `size` bytes: copies at every short
// offset, the overlapping ones included.
inline Bytes Periodic(std::size_t period, std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>('a' + i % period);
    return bytes;
}

inline Bytes RandomBytes(std::size_t size, std::uint32_t seed = 1) {
    Bytes bytes(size);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// Text-like lines, runs, a zero area and random bytes: every kind of item of both codecs.
inline Bytes MixedBytes(std::size_t size) {
    Bytes bytes;
    std::uint32_t seed = 7;
    while (bytes.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        switch ((seed >> 28) % 4) {
            case 0: {
                const std::string line = "S\t" + std::to_string(seed % 5000) + "\tChannel " +
                                         std::to_string((seed >> 8) % 97) + "\t11778\tH\t27500\r\n";
                bytes.insert(bytes.end(), line.begin(), line.end());
                break;
            }
            case 1: bytes.insert(bytes.end(), 20 + (seed >> 12) % 300, static_cast<std::uint8_t>(seed >> 4)); break;
            case 2: bytes.insert(bytes.end(), (seed >> 10) % 2000, 0); break;
            default: {
                const Bytes noise = RandomBytes((seed >> 9) % 700, seed);
                bytes.insert(bytes.end(), noise.begin(), noise.end());
            }
        }
    }
    bytes.resize(size);
    return bytes;
}

// An LZHUF byte source over a vector, refilled in windows of `window` bytes; the refill after
// `failAfter` refills throws. Notes a refill on a thread other than the one that made it.
class VectorReadProc final : public LzhReadProc {
public:
    explicit VectorReadProc(const Bytes& bytes, std::size_t window = 7) : bytes_(bytes), window_(window) {}
    std::size_t refills = 0;
    std::size_t failAfter = SIZE_MAX;
    bool otherThread = false;

private:
    bool Refill() override {
        if (std::this_thread::get_id() != maker_) otherThread = true;
        if (refills == failAfter) throw std::runtime_error("read failed");
        ++refills;
        if (at_ >= bytes_.size()) return false;
        const std::size_t n = std::min(window_, bytes_.size() - at_);
        SetWindow(bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    const Bytes& bytes_;
    std::size_t window_;
    std::size_t at_ = 0;
    std::thread::id maker_ = std::this_thread::get_id();
};

// An LZHUF byte sink collecting into a vector through a small window; the flush after `failAfter`
// flushes throws. Notes a flush on a thread other than the one that made it.
class VectorWriteProc final : public LzhWriteProc {
public:
    Bytes bytes;
    std::size_t flushes = 0;
    std::size_t failAfter = SIZE_MAX;
    bool otherThread = false;

private:
    void Flush() override {
        if (std::this_thread::get_id() != maker_) otherThread = true;
        if (flushes++ == failAfter) throw std::runtime_error("write failed");
        bytes.insert(bytes.end(), PendingData(), PendingData() + Pending());
        SetWindow(window_, sizeof window_);
    }
    std::uint8_t window_[5];
    std::thread::id maker_ = std::this_thread::get_id();
};

// A memory stream whose operations can be made to fail, and which records where it was sought.
class FaultyStream final : public TStream {
public:
    explicit FaultyStream(Bytes bytes = {}) : memory(bytes) {}
    bool failSize = false;
    bool failSeek = false;
    bool failRead = false;
    bool failWrite = false;
    std::vector<std::int64_t> seeks;
    TMemoryStream memory;

    std::int64_t Size() override { return failSize ? -1 : memory.Size(); }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        if (failSeek) return -1;
        const std::int64_t at = memory.Seek(offset, origin);
        if (origin == TSeekOrigin::Beginning) seeks.push_back(at);
        return at;
    }
    std::int64_t Read(void* data, std::int64_t count) override { return failRead ? -1 : memory.Read(data, count); }
    std::int64_t Write(const void* data, std::int64_t count) override {
        return failWrite ? 0 : memory.Write(data, count);
    }
};

}  // namespace cv3::test
