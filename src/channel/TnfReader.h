// Reading a TNF channel list (the receiver's channel data as editable text) into a ChannelModel.
//
// The reader is tolerant in the ways the receiver's channel editors rely on: lines end at CR (an LF
// right after it is skipped, an LF anywhere else belongs to the line), Ctrl-Z ends the file, section
// markers are found anywhere in a line, missing fields read as "0", and a few fields fall back to a
// fixed value when they do not convert. docs/tnf-format.md describes the format record by record.
//
// Failures:
//  - a wrong header (or an unreadable file, which reads as empty) shows the error box
//    "Corrupt data table.." through Messages(), leaves the model as it was (zero-filled) and is
//    reported in the result, so that callers can stop;
//  - a number field without a fallback that does not convert throws EConvertError (its message names
//    the text and the line number); what was read before it stays in the model;
//  - records that do not fit the model (more than its capacity, or a slot, group or list number out of
//    range) are dropped; each kind is reported once per read through Messages().Note().
//
// Thread safety: the functions keep no state; concurrent reads into different models are fine as long
// as the message sink copes with concurrent calls.
#pragma once

#include "channel/ChannelModel.h"
#include "channel/ConvertError.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace cv3 {

inline constexpr std::string_view kCorruptDataTable = "Corrupt data table..";

// Takes the next TAB-separated field off the front of `line`:
//  - an empty line gives "0";
//  - a line without TAB gives the whole line, untrimmed, and becomes empty;
//  - otherwise the text before the first TAB, trimmed of bytes 0x00 to 0x20 at both ends; `line`
//    becomes the text after that TAB;
//  - a field that is empty after trimming gives "0".
// The result points into `line`'s storage (or to a literal "0").
std::string_view GetItemFromString(std::string_view& line);

// The number conversion of every numeric field. After leading spaces (0x20 only), either an optional
// sign and decimal digits within signed 32-bit, or a hexadecimal number after "$", "x" or "0x" (lower
// case, no sign; any number of digits of either case whose value is at most FFFFFFFF, taken as signed
// 32-bit, so "$FFFFFFFF" is -1). Anything else, empty text and trailing characters included, throws
// EConvertError naming `text` and `lineNumber`.
std::int32_t TnfStrToInt(std::string_view text, int lineNumber);

// As TnfStrToInt, but a decimal number may also go up to 4294967295: the writer puts the transport
// stream's frequency and symbol rate out as unsigned 32-bit numbers, and they must read back.
std::uint32_t TnfStrToUInt32(std::string_view text, int lineNumber);

enum class TnfReadStatus {
    Ok,
    CorruptHeader,  // the first line is not the TNF header
    Unreadable,     // the file could not be opened or read
};

struct TnfReadResult {
    TnfReadStatus status = TnfReadStatus::Ok;
    // Empty when Ok; else what to tell the user, e.g. "cannot read FILE: No such file or directory"
    // or "FILE: Corrupt data table..".
    std::string error;

    bool ok() const { return status == TnfReadStatus::Ok; }
};

// Reads the bytes of a TNF file into `model`, which must be zero-filled (MakeChannelModel()).
// Returns false after the "Corrupt data table.." box when the header is wrong.
bool DataFileToBuffer(std::string_view fileBytes, ChannelModel& model);

// The largest TNF file read: many times the text of a list that fills every table.
inline constexpr std::size_t kLargestTnfFile = 16u << 20;

// Reads the TNF file `file` into `model` (zero-filled). A file that cannot be read (not a regular
// file, larger than kLargestTnfFile) is treated as an empty one (the "Corrupt data table.." box) and
// reported as Unreadable with the reason.
TnfReadResult ReadTnfFile(const std::filesystem::path& file, ChannelModel& model);

}  // namespace cv3
