/*
 * Recomputes the checksums and marks of both receiver images and records each comparison as a
 * check in a report. The size comes first, because the later reads need the full image; an image
 * that is too short yields a report with that single entry. Bad content is thus reported as a
 * mismatch, and the report can be asked for a verdict, its mismatches or a text.
 */
#include "image/ImageVerification.h"

#include "image/ImageLayout.h"
#include "image/MenuLayout.h"

#include <algorithm>
#include <cstdio>

namespace cv3 {
namespace {

// Adds the size check; false when the image is too short to check further.
bool CheckSize(TImageReport& report, std::span<const std::uint8_t> image, std::size_t expected) {
    report.checks.push_back({"image size", 0, static_cast<std::uint32_t>(image.size()),
                             static_cast<std::uint32_t>(expected)});
    // A longer image also fails its check, yet the remaining checks still run. A full 0x60000
    // buffer given for a two-block variant is reported this way, so pass only the bytes in use.
    return image.size() >= expected;
}

void CheckWord(TImageReport& report, std::span<const std::uint8_t> image, std::string name,
               std::size_t offset, std::uint16_t expected) {
    report.checks.push_back({std::move(name), offset, GetWordBE(image, offset), expected});
}

std::string Hex(std::uint32_t value) {
    char text[16];
    // Four digits are a minimum: a byte prints as 0x00A5, an image size as 0x50000.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

// An empty report counts as ok; both verifiers add at least the size check.
bool TImageReport::ok() const {
    return std::all_of(checks.begin(), checks.end(), [](const TImageCheck& c) { return c.ok(); });
}

std::vector<TImageCheck> TImageReport::Mismatches() const {
    std::vector<TImageCheck> bad;
    std::copy_if(checks.begin(), checks.end(), std::back_inserter(bad), [](const TImageCheck& c) { return !c.ok(); });
    return bad;
}

std::string TImageReport::Describe() const {
    std::string text;
    for (const TImageCheck& c : checks) {
        text += c.ok() ? "ok  " : "BAD ";
        text += c.name + " at " + std::to_string(c.offset) + ": ";
        text += c.ok() ? Hex(c.stored) : "stored " + Hex(c.stored) + ", expected " + Hex(c.expected);
        text += '\n';
    }
    return text;
}

TImageReport VerifyMenuConfigImage(std::span<const std::uint8_t> image, std::uint8_t pMenuType,
                                   const TDefineValues& defines, int lastAntenna) {
    using namespace Eeprom;
    TImageReport report;
    if (!CheckSize(report, image, kEepromImageSize)) return report;
    const TMenuLayout layout = MenuLayout(pMenuType);
    CheckWord(report, image, "crc16", crc16, Crc16(image, kCrcStart, layout.L));
    CheckWord(report, image, "picture crc", kPictureCrc, Crc16(image, kPicture, kPictureSize));
    CheckWord(report, image, "uhf crc", kUHFCrc, Crc16(image, kUHF, kUHFSize));
    CheckWord(report, image, "time crc", kTimeCrc, Crc16(image, kTime, kTimeSize));
    const std::size_t table = defines.EEP_ANT_OFFSET;
    CheckWord(report, image, "antenna marker", table, kAntennaMarker);
    CheckWord(report, image, "antenna crc", table + kAntennaCrc,
              Crc16(image, table + kAntennaEntries, AntennaCount(lastAntenna) * layout.E));
    // Covers everything before itself, the other checksums included, so a change to any of them
    // also changes this one.
    CheckWord(report, image, "sealed checksum", kSealedChecksum, SealedCrc16(image, 0, kSealedChecksum));
    return report;
}

TImageReport VerifyServiceConfigImage(std::span<const std::uint8_t> image, const TDefineValues& d) {
    TImageReport report;
    if (!CheckSize(report, image, d.IMAGE_SIZE)) return report;
    const std::size_t ctl = d.CTL_BLK_OFFSET;
    for (const TSealedRegion& r : CtlSealedRegions(d))
        CheckWord(report, image, std::string(r.name), ctl + r.at, SealedCrc16(image, ctl + r.from, r.size));

    const auto block = image.subspan(ctl, kFlashBlockSize);
    const auto copy = image.subspan(ctl + kFlashBlockSize, kFlashBlockSize);
    // Stops at the first difference, so a damaged copy adds one entry however many bytes differ.
    const auto diff = std::mismatch(block.begin(), block.end(), copy.begin());
    const bool same = diff.first == block.end();
    const auto at = static_cast<std::size_t>(diff.first - block.begin());
    // The copy's byte is the stored value and the ctl block's the expected one. When the blocks
    // match, both iterators are at their ends and must not be dereferenced, hence the zeros. In a
    // two-block image a difference at byte 5 is reported at 0x40005.
    report.checks.push_back({"ctl copy", ctl + kFlashBlockSize + (same ? 0 : at), same ? 0u : *diff.second,
                             same ? 0u : *diff.first});

    // The marks lie at 0xFFFE, 0x1FFFE, 0x2FFFE and 0x3FFFE. The fourth block is ctl in the
    // two-block layout and etc in the three-block one.
    for (std::size_t b = 0; b < kMarkedBlocks; ++b)
        CheckWord(report, image, "block end", (b + 1) * kFlashBlockSize - 2, kBlockEndMark);
    return report;
}

}  // namespace cv3
