/*
 * Turns a descriptor and the images it names into one download file: header, section table, bodies
 * in input order, and a closing CRC-32. EncodeDownloadFile loads every image into memory, hands
 * them to BuildDownloadFile, and writes the result only once it is complete. BuildDownloadFile
 * validates the sections first, then packs the bodies, then fills in the table and header, because
 * the offsets and stored sizes depend on the packed lengths. Its checksums cover one another, so
 * each is computed after the bytes it covers are final.
 */
#include "encoder/DownloadFileWriter.h"

#include "encoder/Crc32.h"
#include "encoder/DownloadFile.h"
#include "encoder/TdfCompression.h"
#include "encoder/TdfError.h"
#include "encoder/TdfLayout.h"
#include "image/ImageLayout.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FileBytes.h"

#include <algorithm>
#include <iterator>

namespace cv3 {

std::vector<std::uint8_t> BuildDownloadFile(std::uint32_t id, std::uint32_t eId, std::uint32_t ver,
                                            const std::vector<TdfSectionInput>& inputs) {
    if (inputs.empty()) throw ETdfError("a download file needs at least one section");
    // The count is stored in a 16-bit field, where 65536 sections would read back as 0.
    if (inputs.size() > 0xFFFF) throw ETdfError("too many sections for one download file");

    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    for (const TdfSectionInput& in : inputs) {
        // The sum is taken in 64 bits so that it cannot wrap. A section may end exactly at the top
        // of the address space: address 0xFFFFFF00 with 0x100 bytes passes, with 0x101 bytes it
        // throws.
        if (in.bytes.size() > tdf::kMaxSectionSize || in.address + std::uint64_t{in.bytes.size()} > 0x100000000ull)
            throw ETdfError("the image for flash " + TdfAddressText(in.address) + " is too large (" +
                            std::to_string(in.bytes.size()) + " bytes)");
        ranges.emplace_back(in.address, static_cast<std::uint32_t>(in.bytes.size()));
    }
    // The ranges were added in input order, so the returned indices also select the two inputs to
    // name.
    if (const auto overlap = tdf::FindOverlap(ranges))
        throw ETdfError("the images for flash " + TdfAddressText(inputs[overlap->first].address) + " and " +
                        TdfAddressText(inputs[overlap->second].address) + " overlap");

    std::vector<std::vector<std::uint8_t>> bodies;
    // Totalled in 64 bits so that the 4 GiB test sees the true size. The 32-bit offsets and sizes
    // written later rely on that test.
    std::uint64_t size = kTdfHeaderSize + inputs.size() * kTdfEntrySize + kTdfTrailerSize;
    for (const TdfSectionInput& in : inputs) {
        bodies.push_back(in.compress ? tdf::PackSection(in.bytes) : in.bytes);
        size += bodies.back().size();
    }
    if (size > 0xFFFFFFFFu) throw ETdfError("the download file would exceed 4 GiB");

    namespace H = tdf::Header;
    namespace E = tdf::Entry;
    std::vector<std::uint8_t> file(kTdfHeaderSize + inputs.size() * kTdfEntrySize);
    std::uint32_t offset = static_cast<std::uint32_t>(file.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // This span points into the file buffer, which therefore must not grow inside the loop.
        // Reserved fields keep the zeros the buffer was created with.
        const std::span<std::uint8_t> e = std::span(file).subspan(kTdfHeaderSize + i * kTdfEntrySize, kTdfEntrySize);
        PutDWordBE(e, E::dwAddress, inputs[i].address);
        PutByte(e, E::ucType, static_cast<std::uint8_t>(inputs[i].type));
        PutByte(e, E::ucFlags, inputs[i].compress ? kTdfCompressed : 0);
        // Bodies lie back to back after the table, so the second body's offset is the first one's
        // plus the first stored size.
        PutDWordBE(e, E::dwOffset, offset);
        PutDWordBE(e, E::dwOriginalSize, static_cast<std::uint32_t>(inputs[i].bytes.size()));
        PutDWordBE(e, E::dwStoredSize, static_cast<std::uint32_t>(bodies[i].size()));
        PutDWordBE(e, E::dwOriginalCrc, Crc32(inputs[i].bytes));
        PutDWordBE(e, E::dwStoredCrc, Crc32(bodies[i]));
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }

    std::copy(std::begin(kTdfMagic), std::end(kTdfMagic), file.begin() + H::kMagic);
    PutWordBE(file, H::wVersion, kTdfVersion);
    PutWordBE(file, H::wSectionCount, static_cast<std::uint16_t>(inputs.size()));
    PutDWordBE(file, H::dwId, id);
    PutDWordBE(file, H::dwEId, eId);
    PutDWordBE(file, H::dwVer, ver);
    PutDWordBE(file, H::dwFileSize, static_cast<std::uint32_t>(size));
    // The buffer still ends with the table here, so this covers exactly the entries. It must come
    // before the header CRC, which covers bytes 0 to 27 and so includes this field at 24.
    PutDWordBE(file, H::dwTableCrc, Crc32(std::span(file).subspan(kTdfHeaderSize)));
    PutDWordBE(file, H::dwHeaderCrc, Crc32(std::span(file).first(H::dwHeaderCrc)));

    for (const auto& body : bodies) file.insert(file.end(), body.begin(), body.end());
    // Taken before the trailer is added, so it covers everything in the file except itself.
    const std::uint32_t crc = Crc32(file);
    file.resize(file.size() + kTdfTrailerSize);
    PutDWordBE(file, file.size() - kTdfTrailerSize, crc);
    return file;
}

void EncodeDownloadFile(const std::filesystem::path& descriptorFile, const std::filesystem::path& output) {
    const Descriptor descriptor = ReadDescriptor(descriptorFile);
    std::vector<TdfSectionInput> inputs;
    for (const DescriptorSection& section : descriptor.sections) {
        TdfSectionInput in;
        in.address = section.address;
        in.type = section.type;
        in.compress = section.compression;
        // A read failure is reported with the descriptor's line that names the image.
        try {
            in.bytes = ReadFileBytes(section.file, kLargestSectionFile);
        } catch (const std::runtime_error& e) {
            throw ETdfError(descriptorFile.string() + ": line " + std::to_string(section.line) + ": " + e.what());
        }
        inputs.push_back(std::move(in));
    }
    const std::vector<std::uint8_t> bytes = BuildDownloadFile(descriptor.id, descriptor.eId, descriptor.ver, inputs);
    try {
        WriteFileAtomically(output, bytes);
    } catch (const std::runtime_error& e) {
        throw ETdfError(e.what());
    }
}

}  // namespace cv3
