// The image file an upload from the receiver gives: 401408 bytes without a header, the EEPROM
// configuration image (8192 bytes) followed by the receiver's flash from address 0xA0000 on, every
// byte the complement of the byte the receiver sent.
//
// The two-block flash variants keep their service image from flash address 0xB0000 on, so it starts
// at file offset 73728 (65536 bytes into the flash area); the three-block variants' starts at 8192.
//
// Pure functions apart from LoadUploadedImage, which reads a file; thread-safe.
#pragma once

#include "image/DefineValues.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace cv3 {

inline constexpr std::size_t kUploadedImageSize = 401408;

// Every byte of `bytes` complemented: an uploaded image as the receiver holds it, and back.
std::vector<std::uint8_t> Complement(std::span<const std::uint8_t> bytes);

// The file offset of the flash service image of the variant.
std::size_t UploadedFlashOffset(const TDefineValues& define);

// The two images of an uploaded file, still complemented.
struct UploadedImages {
    std::vector<std::uint8_t> eeprom;  // kEepromImageSize bytes
    std::vector<std::uint8_t> flash;   // kFlashBufferSize bytes; at most 393216 come from the file
    std::size_t missing = 0;           // bytes the file lacks of kUploadedImageSize
};

// Splits an uploaded file's bytes into the two images. What the file does not hold stays 0, which
// the complementing readers see as 0xFF (erased) bytes; bytes beyond kUploadedImageSize are ignored.
UploadedImages SplitUploadedImage(std::span<const std::uint8_t> file, const TDefineValues& define);

// Reads and splits the uploaded file `file`. Throws std::runtime_error naming the file when it
// cannot be opened or read; a file shorter than kUploadedImageSize is split as it is, with a note
// through Messages() saying how many bytes are missing.
UploadedImages LoadUploadedImage(const std::filesystem::path& file, const TDefineValues& define);

// The inverse, as a receiver delivers builder images: `eeprom` (kEepromImageSize bytes) and
// `flash` (the builder's IMAGE_SIZE bytes) complemented at their places, every other byte 0x00 (the
// complement of erased flash). Throws std::invalid_argument when an image has the wrong size.
std::vector<std::uint8_t> MakeUploadedImage(std::span<const std::uint8_t> eeprom, std::span<const std::uint8_t> flash,
                                            const TDefineValues& define);

}  // namespace cv3
