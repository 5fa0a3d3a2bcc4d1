// Reading a download file: the file the encoder writes and the receiver is sent (docs/download-file.md
// describes every byte).
//
// Layout: a 32-byte header, one 32-byte entry per section, the section bodies, a CRC-32 trailer; all
// numbers big-endian. A receiver fetches the header first, then the section table, then each section
// by offset and size, so the reader comes in two forms: piece by piece (ParseTdfHeader,
// ParseTdfSectionTable, RestoreTdfSection) and over a whole file in memory (DownloadFile).
//
// Every function checks what it reads and throws ETdfError naming the damage; none reads outside the
// bytes it is given, whatever they hold. Thread-safe: no shared state; a DownloadFile is immutable.
#pragma once

#include "encoder/Descriptor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace cv3 {

inline constexpr std::uint8_t kTdfMagic[4] = {'T', 'D', 'F', 0x1A};
inline constexpr std::uint16_t kTdfVersion = 1;
inline constexpr std::size_t kTdfHeaderSize = 32;
inline constexpr std::size_t kTdfEntrySize = 32;
inline constexpr std::size_t kTdfTrailerSize = 4;
inline constexpr std::uint8_t kTdfCompressed = 0x01;  // entry flag: the body is an LZHUF container

// Header: magic (4), version (2), section count (2), ID (4), E_ID (4), ver (4), file size (4),
// CRC-32 of the section table (4), CRC-32 of header bytes 0..27 (4).
struct TdfHeader {
    std::uint16_t version = kTdfVersion;
    std::uint16_t sectionCount = 0;
    std::uint32_t id = 0;
    std::uint32_t eId = 0;
    std::uint32_t ver = 0;
    std::uint32_t fileSize = 0;
    std::uint32_t tableCrc = 0;

    std::size_t TableSize() const { return std::size_t{sectionCount} * kTdfEntrySize; }
};

// Entry: flash address (4), type (1), flags (1), reserved (2), body offset (4), original size (4),
// stored size (4), CRC-32 of the original bytes (4), CRC-32 of the stored bytes (4), reserved (4).
struct TdfSection {
    std::uint32_t address = 0;
    SectionType type = SectionType::Flash;
    bool compressed = false;
    std::uint32_t offset = 0;
    std::uint32_t originalSize = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t originalCrc = 0;
    std::uint32_t storedCrc = 0;
};

// Parses and checks the first kTdfHeaderSize bytes of a file: magic, version, header CRC, and that
// the sizes agree with one another.
// The largest download file read: its sections may hold many times a receiver's whole flash.
inline constexpr std::uint32_t kLargestDownloadFile = 64u << 20;

TdfHeader ParseTdfHeader(std::span<const std::uint8_t> header);

// Parses and checks the section table (header.TableSize() bytes that follow the header): its CRC,
// every field, bodies lying back to back in table order inside the file, no two sections overlapping
// in flash.
std::vector<TdfSection> ParseTdfSectionTable(const TdfHeader& header, std::span<const std::uint8_t> table);

// The original bytes of `section` from its stored body (section.storedSize bytes at section.offset):
// checks the stored CRC, decompresses when the section is compressed, checks size and original CRC.
std::vector<std::uint8_t> RestoreTdfSection(const TdfSection& section, std::span<const std::uint8_t> stored);

// A whole download file in memory.
class DownloadFile {
public:
    // Parses header and section table (as above) and checks that the file is as long as the header
    // says. Checksums of the bodies and of the whole file are left to Verify().
    static DownloadFile Parse(std::vector<std::uint8_t> bytes);
    // Reads `file` and parses it; errors name the file. The header is read and checked first, and
    // no more than the size it states (at most kLargestDownloadFile) is read after it.
    static DownloadFile Read(const std::filesystem::path& file);

    const TdfHeader& header() const { return header_; }
    const std::vector<TdfSection>& sections() const { return sections_; }

    // The stored body of section `index` as it is in the file.
    std::span<const std::uint8_t> StoredBytes(std::size_t index) const;
    // The original bytes of section `index` (RestoreTdfSection).
    std::vector<std::uint8_t> SectionBytes(std::size_t index) const;

    // Every checksum not yet checked by Parse: the file's trailer and each section's stored and
    // original bytes. Returns one line per problem ("section 2 (flash $b0000): ..."), empty when the
    // file is sound.
    std::vector<std::string> Verify() const;

private:
    std::vector<std::uint8_t> bytes_;
    TdfHeader header_;
    std::vector<TdfSection> sections_;
};

// "$b0000": how messages and reports name a flash address.
std::string TdfAddressText(std::uint32_t address);

}  // namespace cv3
