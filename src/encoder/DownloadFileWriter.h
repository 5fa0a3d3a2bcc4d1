// Writing a download file (layout in DownloadFile.h and docs/download-file.md), and the encoder's
// whole job: descriptor and images in, download file out.
//
// Thread-safe: no shared state.
#pragma once

#include "encoder/Descriptor.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace cv3 {

// One section to be written: where it goes in the receiver, and its original bytes.
struct TdfSectionInput {
    std::uint32_t address = 0;
    SectionType type = SectionType::Flash;
    bool compress = false;
    std::vector<std::uint8_t> bytes;
};

// The bytes of a download file holding `sections` in this order, compressed where asked. Throws
// ETdfError when there is no section, sections overlap in flash, or the file would exceed 4 GiB.
std::vector<std::uint8_t> BuildDownloadFile(std::uint32_t id, std::uint32_t eId, std::uint32_t ver,
                                            const std::vector<TdfSectionInput>& sections);

// The largest section file read: many times a receiver's whole flash.
inline constexpr std::size_t kLargestSectionFile = 16u << 20;

// Reads the descriptor `descriptor` and every image it names (each at most kLargestSectionFile), and writes the download file `output`
// through a temporary file renamed into place, so that on failure an existing `output` is untouched.
// Everything is read before the function returns. Throws ETdfError naming the file and the fault.
void EncodeDownloadFile(const std::filesystem::path& descriptor, const std::filesystem::path& output);

}  // namespace cv3
