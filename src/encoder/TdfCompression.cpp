/*
 * Packs section bodies into LZHUF containers and unpacks them again, checking a container's
 * identifier and declared size before decoding and the decoded length afterwards.
 */
#include "encoder/TdfCompression.h"

#include "compress/Lzrw1.h"
#include "encoder/TdfError.h"

#include <algorithm>
#include <string>

namespace cv3::tdf {
namespace {

// The container's first four bytes for the LZHUF coding, and its little-endian size field.
constexpr std::uint8_t kLzhContainerId[4] = {0x21, 0x48, 0x5A, 0x4C};

// The caller must have checked that at least 8 bytes are present. Size bytes 00 10 00 00 give
// 4096.
std::uint32_t ContainerSize(std::span<const std::uint8_t> c) {
    return std::uint32_t{c[4]} | std::uint32_t{c[5]} << 8 | std::uint32_t{c[6]} << 16 | std::uint32_t{c[7]} << 24;
}

}  // namespace

std::vector<std::uint8_t> PackSection(std::span<const std::uint8_t> bytes) {
    return CompressBuffer(bytes, TCompressMode::Good);
}

std::vector<std::uint8_t> UnpackSection(std::span<const std::uint8_t> container, std::uint32_t originalSize) {
    // The length test comes first, so neither the identifier comparison nor ContainerSize reads
    // past the end.
    if (container.size() < 8 || !std::equal(kLzhContainerId, kLzhContainerId + 4, container.begin()))
        throw ETdfError("the compressed body is not an LZHUF container");
    // Comparing the declared size first rejects a mismatch without decoding anything.
    if (ContainerSize(container) != originalSize)
        throw ETdfError("the compressed body holds " + std::to_string(ContainerSize(container)) +
                        " bytes, the entry says " + std::to_string(originalSize));
    std::vector<std::uint8_t> bytes;
    try {
        bytes = DecompressBuffer(container);
    } catch (const std::exception& e) {
        throw ETdfError(std::string("cannot decompress the body: ") + e.what());
    }
    // A matching size field does not prove that the bit stream yields that many bytes, so the
    // result is measured too.
    if (bytes.size() != originalSize)
        throw ETdfError("the compressed body decodes to " + std::to_string(bytes.size()) + " bytes, expected " +
                        std::to_string(originalSize));
    return bytes;
}

}  // namespace cv3::tdf
