// Decodes the fuzzed bytes as an LZHUF stream, the first two bytes giving the size to decode (up to
// 65535), to ensure the decoder stays inside its tables whatever the stream holds, writes no more
// than the size plus one last match, and stops soon after a stream that ends too early.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compress/Lzh.h"

namespace {

class Source final : public cv3::LzhReadProc {
public:
    Source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

private:
    bool Refill() override {
        if (done_ || size_ == 0) return false;
        done_ = true;
        SetWindow(data_, size_);
        return true;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    bool done_ = false;
};

class Sink final : public cv3::LzhWriteProc {
public:
    std::size_t written = 0;

private:
    void Flush() override {
        written += Pending();
        SetWindow(window_, sizeof window_);
    }
    std::uint8_t window_[4096];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int64_t wanted = data[0] | data[1] << 8;
    Source source(data + 2, size - 2);
    Sink sink;
    cv3::TLZH lzh;
    const std::int64_t count = lzh.LZHUnpack(wanted, source, sink);
    if (count != static_cast<std::int64_t>(sink.written) || count > wanted + 59) __builtin_trap();
    return 0;
}
