/*
 * Checks and unpacks a download file from the outside in. ParseTdfHeader establishes the table's
 * size and checksum, ParseTdfSectionTable relies on them to check the entries, and
 * RestoreTdfSection relies on an entry to check and unpack one body. DownloadFile::Parse runs the
 * first two steps and keeps the bytes, so that later calls can cut out bodies by the offsets
 * already checked; the checksums of bodies and trailer wait for SectionBytes and Verify. Failed
 * checks throw ETdfError, and the outer calls add the section or file name to the message.
 */
#include "encoder/DownloadFile.h"

#include "encoder/Crc32.h"
#include "encoder/TdfCompression.h"
#include "encoder/TdfError.h"
#include "encoder/TdfLayout.h"
#include "image/ImageLayout.h"
#include "toolkit/FileBytes.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace cv3 {

namespace {

std::string Hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string CrcMismatch(std::string_view what, std::uint32_t stored, std::uint32_t computed) {
    return std::string(what) + " checksum mismatch (stored $" + Hex8(stored) + ", computed $" + Hex8(computed) + ")";
}

// Messages count sections from 1 while `index` counts from 0: index 1 at address 0xB0000 gives
// "section 2 (flash $b0000)".
std::string SectionName(std::size_t index, const TdfSection& section) {
    return "section " + std::to_string(index + 1) + " (flash " + TdfAddressText(section.address) + ")";
}

}  // namespace

std::string TdfAddressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "$%x", address);
    return text;
}

TdfHeader ParseTdfHeader(std::span<const std::uint8_t> bytes) {
    namespace H = tdf::Header;
    // Has to come first, because the reads at fixed offsets below need a whole header. More bytes
    // than that are accepted and ignored.
    if (bytes.size() < kTdfHeaderSize)
        throw ETdfError("not a download file: " + std::to_string(bytes.size()) + " bytes, shorter than its header");
    if (!std::equal(std::begin(kTdfMagic), std::end(kTdfMagic), bytes.begin() + H::kMagic)) throw ETdfError("not a download file: wrong magic");
    TdfHeader header;
    header.version = GetWordBE(bytes, H::wVersion);
    // Checked before the CRC, so that a file of another version is reported as such and not as a
    // damaged header.
    if (header.version != kTdfVersion)
        throw ETdfError("download file format version " + std::to_string(header.version) + " is not supported");
    // Covers the bytes in front of the CRC field, as a checksum cannot include itself.
    const std::uint32_t headerCrc = Crc32(bytes.first(H::dwHeaderCrc));
    const std::uint32_t storedHeaderCrc = GetDWordBE(bytes, H::dwHeaderCrc);
    if (storedHeaderCrc != headerCrc) throw ETdfError(CrcMismatch("header", storedHeaderCrc, headerCrc));
    header.sectionCount = GetWordBE(bytes, H::wSectionCount);
    header.id = GetDWordBE(bytes, H::dwId);
    header.eId = GetDWordBE(bytes, H::dwEId);
    header.ver = GetDWordBE(bytes, H::dwVer);
    header.fileSize = GetDWordBE(bytes, H::dwFileSize);
    header.tableCrc = GetDWordBE(bytes, H::dwTableCrc);
    if (header.sectionCount == 0) throw ETdfError("the download file holds no section");
    // Two sections need at least 32 + 64 + 4 = 100 bytes. ParseTdfSectionTable depends on this
    // check: it subtracts the trailer size from fileSize, which would wrap for a smaller value.
    if (header.fileSize < kTdfHeaderSize + header.TableSize() + kTdfTrailerSize)
        throw ETdfError("the header's file size " + std::to_string(header.fileSize) +
                        " cannot hold its section table");
    return header;
}

std::vector<TdfSection> ParseTdfSectionTable(const TdfHeader& header, std::span<const std::uint8_t> table) {
    // An exact match keeps the subspan of each entry in the loop below inside the table.
    if (table.size() != header.TableSize())
        throw ETdfError("the section table is " + std::to_string(table.size()) + " bytes, expected " +
                        std::to_string(header.TableSize()));
    const std::uint32_t crc = Crc32(table);
    if (crc != header.tableCrc) throw ETdfError(CrcMismatch("section table", header.tableCrc, crc));

    namespace E = tdf::Entry;
    std::vector<TdfSection> sections;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    // Where the next body has to start. The first follows the table directly, at 32 + 64 = 96 for
    // two sections, and each entry then moves it on by its stored size.
    std::uint64_t expectedOffset = kTdfHeaderSize + header.TableSize();
    const std::uint64_t bodiesEnd = header.fileSize - kTdfTrailerSize;
    for (std::size_t i = 0; i < header.sectionCount; ++i) {
        const std::span<const std::uint8_t> e = table.subspan(i * kTdfEntrySize, kTdfEntrySize);
        TdfSection s;
        s.address = GetDWordBE(e, E::dwAddress);
        s.offset = GetDWordBE(e, E::dwOffset);
        s.originalSize = GetDWordBE(e, E::dwOriginalSize);
        s.storedSize = GetDWordBE(e, E::dwStoredSize);
        s.originalCrc = GetDWordBE(e, E::dwOriginalCrc);
        s.storedCrc = GetDWordBE(e, E::dwStoredCrc);
        const std::string name = SectionName(i, s);
        const std::uint8_t type = e[E::ucType];
        const std::uint8_t flags = e[E::ucFlags];
        if (type != static_cast<std::uint8_t>(SectionType::Flash))
            throw ETdfError(name + ": unknown type " + std::to_string(type));
        // Masking out the one known flag leaves the undefined bits, so flags of 0x03 are refused
        // although the compression bit is set.
        if ((flags & ~kTdfCompressed) != 0 || GetWordBE(e, E::wReserved) != 0 || GetDWordBE(e, E::dwReserved) != 0)
            throw ETdfError(name + ": reserved bits are set");
        s.compressed = (flags & kTdfCompressed) != 0;
        // The sum is taken in 64 bits, since in 32 bits a large stored size could wrap round and
        // pass. StoredBytes relies on this check to stay inside the file.
        if (s.offset != expectedOffset || s.offset + std::uint64_t{s.storedSize} > bodiesEnd)
            throw ETdfError(name + ": body at offset " + std::to_string(s.offset) + " (" +
                            std::to_string(s.storedSize) + " bytes) is not where the layout puts it");
        // Bounds the size that RestoreTdfSection later passes to UnpackSection.
        if (s.originalSize > tdf::kMaxSectionSize)
            throw ETdfError(name + ": original size " + std::to_string(s.originalSize) + " exceeds the limit");
        // A section may end exactly at the top of the address space: 0xFFFF0000 + 0x10000 is
        // 0x100000000 and passes, while one byte more fails.
        if (std::uint64_t{s.address} + s.originalSize > 0x100000000ull)
            throw ETdfError(name + ": runs past the end of the address space");
        // Without compression the stored bytes are the original ones, so both sizes and both
        // checksums have to agree.
        if (!s.compressed && (s.storedSize != s.originalSize || s.storedCrc != s.originalCrc))
            throw ETdfError(name + ": stored without compression, but stored and original bytes differ");
        expectedOffset += s.storedSize;
        ranges.emplace_back(s.address, s.originalSize);
        sections.push_back(s);
    }
    // The loop has shown that no gap lies between bodies; this refuses one between the last body
    // and the trailer.
    if (expectedOffset != bodiesEnd)
        throw ETdfError("the section bodies end at offset " + std::to_string(expectedOffset) +
                        ", the trailer starts at " + std::to_string(bodiesEnd));
    // The result holds positions in `ranges`, which serve as indexes into `sections` because the
    // loop fills both in step.
    if (const auto overlap = tdf::FindOverlap(ranges))
        throw ETdfError(SectionName(overlap->first, sections[overlap->first]) + " and " +
                        SectionName(overlap->second, sections[overlap->second]) + " overlap in flash");
    return sections;
}

std::vector<std::uint8_t> RestoreTdfSection(const TdfSection& section, std::span<const std::uint8_t> stored) {
    if (stored.size() != section.storedSize)
        throw ETdfError("stored body is " + std::to_string(stored.size()) + " bytes, expected " +
                        std::to_string(section.storedSize));
    const std::uint32_t storedCrc = Crc32(stored);
    // Checked before unpacking, so that damaged bytes are reported as a checksum mismatch instead
    // of going to UnpackSection.
    if (storedCrc != section.storedCrc) throw ETdfError(CrcMismatch("stored bytes", section.storedCrc, storedCrc));
    std::vector<std::uint8_t> original =
        section.compressed ? tdf::UnpackSection(stored, section.originalSize)
                           : std::vector<std::uint8_t>(stored.begin(), stored.end());
    // A second checksum, over the result, catches a body that arrived intact but does not unpack
    // to the bytes the entry describes.
    const std::uint32_t originalCrc = Crc32(original);
    if (originalCrc != section.originalCrc)
        throw ETdfError(CrcMismatch("original bytes", section.originalCrc, originalCrc));
    return original;
}

DownloadFile DownloadFile::Parse(std::vector<std::uint8_t> bytes) {
    DownloadFile file;
    file.header_ = ParseTdfHeader(bytes);
    // Has to precede the table parse. The header check has shown that fileSize covers header,
    // table and trailer, so with equal lengths the subspan below is in range.
    if (bytes.size() != file.header_.fileSize)
        throw ETdfError("the file is " + std::to_string(bytes.size()) + " bytes long, its header says " +
                        std::to_string(file.header_.fileSize));
    file.sections_ =
        ParseTdfSectionTable(file.header_, std::span(bytes).subspan(kTdfHeaderSize, file.header_.TableSize()));
    // Moved last, since the table parse above still reads from `bytes`.
    file.bytes_ = std::move(bytes);
    return file;
}

namespace {

// A failure to read, which names the file already (a parse failure does not).
struct ReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gives read errors a type of their own, so that Read can pass their text on unchanged and put the
// path in front of parse errors only.
std::vector<std::uint8_t> ReadStart(const std::filesystem::path& path, std::size_t limit) {
    try {
        return ReadFileStart(path, limit);
    } catch (const std::runtime_error& e) {
        throw ReadFailure(e.what());
    }
}

}  // namespace

DownloadFile DownloadFile::Read(const std::filesystem::path& path) {
    try {
        // This first read supplies just the size. Parse checks the header again in the bytes of
        // the second read.
        const TdfHeader header = ParseTdfHeader(ReadStart(path, kTdfHeaderSize));
        if (header.fileSize > kLargestDownloadFile)
            throw ETdfError("the header's file size " + std::to_string(header.fileSize) + " exceeds " +
                            std::to_string(kLargestDownloadFile) + ", more than any download file holds");
        // Asks for one byte more than the header states, 101 for a size of 100: if it arrives, the
        // file is too long, and the rest need not be read. A file that is too short is left to
        // Parse.
        std::vector<std::uint8_t> bytes = ReadStart(path, std::size_t{header.fileSize} + 1);
        if (bytes.size() > header.fileSize)
            throw ETdfError("the file is longer than the " + std::to_string(header.fileSize) + " bytes its header says");
        return Parse(std::move(bytes));
    } catch (const ReadFailure& e) {
        throw ETdfError(e.what());
    } catch (const ETdfError& e) {
        throw ETdfError(path.string() + ": " + e.what());
    }
}

std::span<const std::uint8_t> DownloadFile::StoredBytes(std::size_t index) const {
    // An index out of range throws std::out_of_range, not ETdfError. The subspan needs no check of
    // its own, as the table parse has already placed the body inside the file.
    const TdfSection& s = sections_.at(index);
    return std::span(bytes_).subspan(s.offset, s.storedSize);
}

std::vector<std::uint8_t> DownloadFile::SectionBytes(std::size_t index) const {
    try {
        return RestoreTdfSection(sections_.at(index), StoredBytes(index));
    } catch (const ETdfError& e) {
        // Plain indexing is enough here: an ETdfError can arise only after at() has accepted the
        // index.
        throw ETdfError(SectionName(index, sections_[index]) + ": " + e.what());
    }
}

std::vector<std::string> DownloadFile::Verify() const {
    std::vector<std::string> problems;
    // Cannot wrap for a parsed file, which has at least 32 + 32 + 4 = 68 bytes.
    const std::size_t body = bytes_.size() - kTdfTrailerSize;
    const std::uint32_t stored = GetDWordBE(bytes_, body);
    const std::uint32_t crc = Crc32(std::span(bytes_).first(body));
    if (stored != crc) problems.push_back(CrcMismatch("file", stored, crc));
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        try {
            // Called for its checks; the bytes are dropped. Catching inside the loop lets the
            // remaining sections be checked after a bad one. A damaged body usually shows up
            // twice, here and in the file checksum above.
            SectionBytes(i);
        } catch (const ETdfError& e) {
            problems.emplace_back(e.what());
        }
    }
    return problems;
}

}  // namespace cv3
