// Hand-made receiver images for the raw reader tests: a plain image (as the receiver holds it) that
// a test fills value by value, handed to the reader complemented, as an upload stores it.
#pragma once

#include "image/DefineValues.h"
#include "image/ImageLayout.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace cv3::test {

class PlainImage {
public:
    PlainImage(std::size_t size, std::uint8_t fill) : bytes(size, fill) {}

    void Byte(std::size_t pos, std::uint8_t v) { PutByte(bytes, pos, v); }
    void Word(std::size_t pos, std::uint16_t v) { PutWordBE(bytes, pos, v); }
    void DWord(std::size_t pos, std::uint32_t v) { PutDWordBE(bytes, pos, v); }
    void Name(std::size_t pos, std::size_t width, std::string_view name) { PutName(bytes, pos, width, name); }
    void Text(std::size_t pos, std::string_view text);

    // Every byte complemented, as the upload file holds it.
    std::vector<std::uint8_t> Uploaded() const;

    std::vector<std::uint8_t> bytes;
};

// A flash image of the variant with empty lists (all counts 0), record areas erased (0xFF).
class PlainFlash : public PlainImage {
public:
    explicit PlainFlash(std::uint8_t pFlashType);

    std::size_t Ctl(std::uint32_t listOffset) const { return define.CTL_BLK_OFFSET + listOffset; }
    // Sets the count of service list `list` (0 TV, 1 radio) and its entries from entry 0.
    void ServiceList(int list, std::uint32_t count, const std::vector<std::uint32_t>& entries);
    void ServiceEntry(int list, std::size_t entry, std::uint32_t address);
    // A service record at slot `slot` with id `id` and `name`; returns its address.
    std::uint32_t Service(std::uint32_t slot, std::uint16_t id, std::string_view name);

    TDefineValues define;
};

}  // namespace cv3::test
