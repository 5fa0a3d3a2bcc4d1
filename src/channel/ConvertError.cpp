#include "channel/ConvertError.h"

namespace cv3 {

namespace {

// A field can be a whole line of a damaged file; the message only has to let a person find it.
constexpr std::size_t kShownChars = 64;

std::string Describe(std::string_view text, int line) {
    std::string shown(text.substr(0, kShownChars));
    if (text.size() > kShownChars) shown += "...";
    return "'" + shown + "' is not a valid integer value (line " + std::to_string(line) + ")";
}

}  // namespace

EConvertError::EConvertError(std::string_view text, int line)
    : std::runtime_error(Describe(text, line)), line_(line) {}

}  // namespace cv3
