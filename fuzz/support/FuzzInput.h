// The fuzzed bytes read as a sequence of small decisions: each call takes the next byte, and an
// exhausted input answers 0 for ever, so every input is a complete script.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv3::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool Empty() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace cv3::fuzz
