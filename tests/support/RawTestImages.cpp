/*
 * Writes values into plain receiver images and complements the finished bytes for the reader. In a
 * flash image, Service writes a record and returns its flash address, which a test then passes to
 * ServiceList or ServiceEntry to make the service part of a list.
 */
#include "support/RawTestImages.h"

#include "image/ImageRecords.h"
#include "image/UploadedImage.h"

#include <algorithm>

namespace cv3::test {

void PlainImage::Text(std::size_t pos, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) Byte(pos + i, static_cast<std::uint8_t>(text[i]));
}

std::vector<std::uint8_t> PlainImage::Uploaded() const { return Complement(bytes); }

PlainFlash::PlainFlash(std::uint8_t pFlashType) : PlainImage(kFlashBufferSize, 0xFF), define(SetupDefineValue(pFlashType)) {
    std::fill(bytes.begin() + define.CTL_BLK_OFFSET, bytes.begin() + define.CTL_BLK_OFFSET + kFlashBlockSize, 0x00);
}

void PlainFlash::ServiceList(int list, std::uint32_t count, const std::vector<std::uint32_t>& entries) {
    DWord(Ctl(define.CTL_TVLIST_OFFSET) + list * define.SRV_LIST_SIZE, count);
    for (std::size_t e = 0; e < entries.size(); ++e) ServiceEntry(list, e, entries[e]);
}

void PlainFlash::ServiceEntry(int list, std::size_t entry, std::uint32_t address) {
    // The list starts with its 4-byte count, followed by 4-byte addresses: entry 2 of list 1 lies
    // SRV_LIST_SIZE + 12 bytes after the start of list 0. ServiceEntry leaves the count alone.
    DWord(Ctl(define.CTL_TVLIST_OFFSET) + list * define.SRV_LIST_SIZE + 4 + 4 * entry, address);
}

std::uint32_t PlainFlash::Service(std::uint32_t slot, std::uint16_t id, std::string_view name) {
    const std::uint32_t offset = define.SlotOffset(slot);
    Word(offset + ServiceRecord::wServiceId, id);
    Name(offset + ServiceRecord::szServiceName, define.SRV_NAME_LEN, name);
    return define.OffsetToFlashAddr(offset);
}

}  // namespace cv3::test
