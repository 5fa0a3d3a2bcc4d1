/*
 * Converts between the single file of a receiver upload and its separate EEPROM and flash images.
 * Splitting copies the bytes still complemented into zero-filled buffers of fixed size, so short
 * files need no special handling by later readers. Building goes the other way and complements
 * both images as it places them. Both directions take the flash position from UploadedFlashOffset,
 * which keeps them consistent for a given variant.
 */
#include "image/UploadedImage.h"

#include "image/ImageLayout.h"
#include "toolkit/FileBytes.h"
#include "toolkit/Messages.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace cv3 {
namespace {

// Flash address 0xB0000 against 0xA0000: the first flash block the two-block variants do not use.
constexpr std::size_t kSkippedFlashBlock = 0x10000;

}  // namespace

std::vector<std::uint8_t> Complement(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(bytes.size());
    std::transform(bytes.begin(), bytes.end(), out.begin(), [](std::uint8_t b) { return static_cast<std::uint8_t>(~b); });
    return out;
}

std::size_t UploadedFlashOffset(const TDefineValues& define) {
    return kEepromImageSize + (define.threeBlock ? 0 : kSkippedFlashBlock);
}

UploadedImages SplitUploadedImage(std::span<const std::uint8_t> file, const TDefineValues& define) {
    UploadedImages images;
    images.eeprom.assign(kEepromImageSize, 0);
    images.flash.assign(kFlashBufferSize, 0);
    // Cutting the file to the full size first keeps the subtraction below from wrapping for longer
    // files.
    file = file.first(std::min(file.size(), kUploadedImageSize));
    images.missing = kUploadedImageSize - file.size();

    const auto eeprom = file.first(std::min(file.size(), kEepromImageSize));
    std::copy(eeprom.begin(), eeprom.end(), images.eeprom.begin());
    const std::size_t start = UploadedFlashOffset(define);
    // A file that ends at or before the flash start leaves the flash buffer zero; without the
    // test, the subtraction below would wrap. In a two-block variant, a file of 100000 bytes
    // supplies 100000 - 73728 = 26272 flash bytes.
    if (file.size() > start) {
        const auto flash = file.subspan(start, std::min(file.size() - start, kFlashBufferSize));
        std::copy(flash.begin(), flash.end(), images.flash.begin());
    }
    return images;
}

UploadedImages LoadUploadedImage(const std::filesystem::path& file, const TDefineValues& define) {
    UploadedImages images = SplitUploadedImage(ReadFileStart(file, kUploadedImageSize), define);
    if (images.missing > 0)
        Messages().Note(file.string() + ": " + std::to_string(images.missing) + " of " +
                        std::to_string(kUploadedImageSize) +
                        " bytes are missing; they are read as erased (0xFF) bytes");
    return images;
}

std::vector<std::uint8_t> MakeUploadedImage(std::span<const std::uint8_t> eeprom, std::span<const std::uint8_t> flash,
                                            const TDefineValues& define) {
    // The lambda below copies without a bounds check, so the exact sizes must be established here.
    if (eeprom.size() != kEepromImageSize || flash.size() != define.IMAGE_SIZE)
        throw std::invalid_argument("MakeUploadedImage: the images have " + std::to_string(eeprom.size()) + " and " +
                                    std::to_string(flash.size()) + " bytes, not " + std::to_string(kEepromImageSize) +
                                    " and " + std::to_string(define.IMAGE_SIZE));
    // The zero fill also covers the flash block that two-block variants skip between the two
    // images.
    std::vector<std::uint8_t> file(kUploadedImageSize, 0x00);
    const auto place = [&](std::span<const std::uint8_t> image, std::size_t at) {
        const std::vector<std::uint8_t> complemented = Complement(image);
        std::copy(complemented.begin(), complemented.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    };
    place(eeprom, 0);
    place(flash, UploadedFlashOffset(define));
    return file;
}

}  // namespace cv3
