// The descriptor: the small text file that tells the encoder what to pack into a download file.
//
// It holds one "[header" section with the receiver's identifiers and one "[Data" section per image:
//
//     [header
//         ID          =   $12345000
//         E_ID        =   $12345FFF
//         ver         =   3
//     ]
//     [Data
//         FILE        =   "Config.raw"
//         TYPE        =   flash
//         COMPRESSION =   yes
//         ADDRESS     =   0
//     ]
//
// A section opens with a line "[header" or "[Data" and closes with a line holding only "]". Inside,
// each line is `key = value` with any blanks or tabs around the "="; keys are matched without regard
// to case and unknown keys are ignored. Numbers are decimal or "$" followed by hexadecimal digits,
// 32 bits at most. FILE is a name in double quotes (the quotes may be left out), taken relative to the
// descriptor's own directory. Lines may end in CR LF or LF; blank lines are skipped.
//
// Thread-safe: plain functions over their arguments.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

// The kinds of memory a section can be written to. The value is the type code of the download file.
enum class SectionType : std::uint8_t { Flash = 1 };

struct DescriptorSection {
    std::filesystem::path file;  // resolved against the descriptor's directory
    SectionType type = SectionType::Flash;
    bool compression = false;
    std::uint32_t address = 0;
    int line = 0;  // where the section opens, for messages
};

struct Descriptor {
    std::uint32_t id = 0;
    std::uint32_t eId = 0;
    std::uint32_t ver = 0;
    std::vector<DescriptorSection> sections;  // in the order of the file
};

// The outcome of parsing: a descriptor, or the first thing wrong with the text as "line N: what".
struct DescriptorParse {
    std::optional<Descriptor> descriptor;
    std::string error;
};

// Parses descriptor text; relative FILE names are resolved against `baseDir`. The error is "line N:
// what", or "no [header section" / "no [Data section" when the text lacks one.
DescriptorParse ParseDescriptor(std::string_view text, const std::filesystem::path& baseDir);

// The largest descriptor file read, far more than one line per section of a full flash.
inline constexpr std::size_t kLargestDescriptorFile = 1u << 20;

// Reads and parses the descriptor file `file`. Throws ETdfError ("<file>: line N: what", or the
// reason the file cannot be read).
Descriptor ReadDescriptor(const std::filesystem::path& file);

}  // namespace cv3
