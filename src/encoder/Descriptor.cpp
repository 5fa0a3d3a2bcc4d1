/*
 * Turns descriptor text into a Descriptor in one pass over its lines. Parser cuts off a line at a
 * time and picks a handler by the line's form and the open section; the handlers fill result_ or
 * section_, and the first one to return false ends the run. The bits in seen_ catch a repeated key
 * as it comes and a missing one when the section closes. ReadDescriptor puts file reading in front
 * and reports both read and parse failures as ETdfError.
 */
#include "encoder/Descriptor.h"

#include "encoder/TdfError.h"
#include "toolkit/FileBytes.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace cv3 {
namespace {

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The value of a decimal (or, when `hex`, hexadecimal) digit; -1 for any other character.
int Digit(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `text` in double quotes, for messages.
std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

// Equality without regard to case. Words of different length differ, as std::ranges::equal
// compares whole ranges. The casts matter because std::tolower is undefined for a negative char.
bool SameWord(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The parse of one descriptor. Each step returns false after recording the first error, so that the
// loop in Run() reads as the format does.
class Parser {
public:
    Parser(std::string_view text, const std::filesystem::path& baseDir) : text_(text), baseDir_(baseDir) {}

    DescriptorParse Run() {
        int number = 0;
        while (!text_.empty()) {
            ++number;
            const std::size_t end = text_.find('\n');
            std::string_view line = text_.substr(0, end);
            // A last line without a newline leaves `end` at npos, and the whole rest is dropped.
            // Without that case npos + 1 would wrap to 0, nothing would be removed and the loop
            // would not end.
            text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
            // Has to happen before Trim, which strips blanks and tabs but not CR: a line "]\r"
            // would otherwise not be taken as the end of a section.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            line_ = number;
            if (!Line(Trim(line))) return {std::nullopt, error_};
        }
        // The text ran out inside a section, so the error names the line that opened it rather
        // than the last line read.
        if (state_ != State::Outside)
            return Fail(sectionLine_, "the section opened here is not closed with \"]\"");
        if (!haveHeader_) return {std::nullopt, "no [header section"};
        if (result_.sections.empty()) return {std::nullopt, "no [Data section"};
        return {std::move(result_), {}};
    }

private:
    enum class State { Outside, Header, Data };
    // Keys seen in the open section, to catch repeats and missing ones.
    enum Key : unsigned { kId = 1, kEId = 2, kVer = 4, kFile = 8, kType = 16, kCompression = 32, kAddress = 64 };

    DescriptorParse Fail(int line, const std::string& what) {
        return {std::nullopt, "line " + std::to_string(line) + ": " + what};
    }
    // Always returns false, so that a step can record its message and stop in one return
    // statement.
    bool Error(const std::string& what) {
        error_ = Fail(line_, what).error;
        return false;
    }

    bool Line(std::string_view line) {
        if (line.empty()) return true;
        // Tested before the state, so that a "[" line inside an open section gets Open's message
        // about the unclosed section instead of being read as a key.
        if (line.front() == '[') return Open(Trim(line.substr(1)));
        if (line == "]") return Close();
        if (state_ == State::Outside) return Error(Quoted(line) + " outside a section");
        // The first "=" splits the line, so a value may hold more of them: `FILE = a=b.raw` gives
        // the value "a=b.raw".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return Error("expected \"key = value\", found " + Quoted(line));
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key.empty()) return Error("a value without a key");
        return state_ == State::Header ? HeaderKey(key, value) : DataKey(key, value);
    }

    bool Open(std::string_view name) {
        if (state_ != State::Outside)
            return Error("a new section starts before the one opened on line " + std::to_string(sectionLine_) +
                         " is closed");
        // The name is all that follows the "[", so "[header]" on one line is compared as "header]"
        // and refused as unknown.
        if (SameWord(name, "header")) {
            if (haveHeader_) return Error("a second [header section");
            state_ = State::Header;
        } else if (SameWord(name, "Data")) {
            state_ = State::Data;
            // Starts from defaults, so that a COMPRESSION given in the previous Data section does
            // not carry over to one that leaves it out.
            section_ = DescriptorSection{};
            section_.line = line_;
        } else {
            return Error("unknown section " + Quoted(std::string(1, '[').append(name)));
        }
        sectionLine_ = line_;
        seen_ = 0;
        return true;
    }

    bool Close() {
        if (state_ == State::Outside) return Error("\"]\" without an open section");
        if (state_ == State::Header) {
            if (!Require(kId, "ID") || !Require(kEId, "E_ID") || !Require(kVer, "ver")) return false;
            // Setting this at the close is early enough to catch a second header, since Open
            // refuses a new section while one is still open.
            haveHeader_ = true;
        } else {
            // COMPRESSION is not required; without it the section stays uncompressed.
            if (!Require(kFile, "FILE") || !Require(kType, "TYPE") || !Require(kAddress, "ADDRESS")) return false;
            result_.sections.push_back(section_);
        }
        state_ = State::Outside;
        return true;
    }

    // The error is recorded under the line of the closing "]", so the text adds the line where the
    // section opened.
    bool Require(unsigned key, std::string_view name) {
        if (seen_ & key) return true;
        return Error("the section opened on line " + std::to_string(sectionLine_) + " has no " + std::string(name));
    }

    // Marks `key` as seen; false (with the error) when it was already given in this section.
    bool First(unsigned key, std::string_view name) {
        if (seen_ & key) return Error(std::string(name) + " is given twice");
        seen_ |= key;
        return true;
    }

    bool HeaderKey(std::string_view key, std::string_view value) {
        if (SameWord(key, "ID")) return First(kId, "ID") && Number(key, value, result_.id);
        if (SameWord(key, "E_ID")) return First(kEId, "E_ID") && Number(key, value, result_.eId);
        if (SameWord(key, "ver")) return First(kVer, "ver") && Number(key, value, result_.ver);
        // An unknown key leaves seen_ alone, so it may also be repeated.
        return true;
    }

    bool DataKey(std::string_view key, std::string_view value) {
        if (SameWord(key, "FILE")) return First(kFile, "FILE") && FileName(value);
        if (SameWord(key, "ADDRESS")) return First(kAddress, "ADDRESS") && Number(key, value, section_.address);
        if (SameWord(key, "TYPE")) {
            if (!First(kType, "TYPE")) return false;
            if (!SameWord(value, "flash")) return Error("unknown TYPE " + Quoted(value) + " (expected flash)");
            section_.type = SectionType::Flash;
            return true;
        }
        if (SameWord(key, "COMPRESSION")) {
            if (!First(kCompression, "COMPRESSION")) return false;
            if (SameWord(value, "yes")) section_.compression = true;
            else if (SameWord(value, "no")) section_.compression = false;
            else return Error("COMPRESSION must be yes or no, not " + Quoted(value));
            return true;
        }
        return true;
    }

    // Reads "$" plus hexadecimal digits, or decimal digits, building n from the left: "$1F" gives
    // 1, then 1 * 16 + 15 = 31. On failure `out` keeps its old value.
    bool Number(std::string_view key, std::string_view value, std::uint32_t& out) {
        const bool hex = !value.empty() && value.front() == '$';
        const std::string_view digits = hex ? value.substr(1) : value;
        std::uint64_t n = 0;
        // The cap on digits keeps n far from overflowing 64 bits, so the range check after the
        // loop is exact: "4294967295" passes and "4294967296" fails. Leading zeros count too, so
        // "$012345678" is refused for its nine digits.
        bool ok = !digits.empty() && digits.size() <= (hex ? 8u : 10u);
        for (std::size_t i = 0; ok && i < digits.size(); ++i) {
            const int d = Digit(digits[i], hex);
            ok = d >= 0;
            n = n * (hex ? 16 : 10) + static_cast<std::uint64_t>(ok ? d : 0);
        }
        if (!ok || n > 0xFFFFFFFFu)
            return Error(std::string(key) + ": " + Quoted(value) +
                         " is not a 32-bit number (decimal, or hexadecimal after \"$\")");
        out = static_cast<std::uint32_t>(n);
        return true;
    }

    bool FileName(std::string_view value) {
        std::string_view name = value;
        if (!name.empty() && name.front() == '"') {
            // The size test is for a lone double quote, which is both the first and the last
            // character and would otherwise pass as a closed name.
            if (name.size() < 2 || name.back() != '"') return Error("FILE: the name has no closing double quote");
            name = name.substr(1, name.size() - 2);
            if (name.find('"') != std::string_view::npos) return Error("FILE: a double quote inside the name");
        }
        if (name.empty()) return Error("FILE: empty name");
        if (name.find('\0') != std::string_view::npos) return Error("FILE: a NUL byte inside the name");
        const std::filesystem::path path(name);
        // With an empty baseDir_ a relative name stays as it is, relative to the current
        // directory.
        section_.file = path.is_absolute() ? path : baseDir_ / path;
        return true;
    }

    // The text not yet read. It is a view, so the caller's buffer has to outlive Run().
    std::string_view text_;
    std::filesystem::path baseDir_;
    Descriptor result_;
    // The Data section being filled; it is copied to result_ when it closes with its required keys
    // present.
    DescriptorSection section_;
    State state_ = State::Outside;
    bool haveHeader_ = false;
    // Key bits of the open section, cleared by Open.
    unsigned seen_ = 0;
    int line_ = 0;
    int sectionLine_ = 0;
    std::string error_;
};

}  // namespace

DescriptorParse ParseDescriptor(std::string_view text, const std::filesystem::path& baseDir) {
    return Parser(text, baseDir).Run();
}

Descriptor ReadDescriptor(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadFileBytes(file, kLargestDescriptorFile);
    } catch (const std::runtime_error& e) {
        throw ETdfError(e.what());
    }
    // Views `bytes` without copying. The parsed descriptor holds its own paths and numbers, so it
    // can outlive the buffer.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    DescriptorParse parse = ParseDescriptor(text, file.parent_path());
    // The parser knows line numbers but not the file, so the name is added here.
    if (!parse.descriptor) throw ETdfError(file.string() + ": " + parse.error);
    return std::move(*parse.descriptor);
}

}  // namespace cv3
