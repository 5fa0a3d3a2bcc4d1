// JSON text for the commands' --json reports.
#pragma once

#include <string>
#include <string_view>

namespace cv3::cli {

// `text` as a JSON string, quotes included. File names and receiver names are bytes, not always
// UTF-8: text that is not well-formed UTF-8 has its bytes above 0x7F escaped as the Latin-1
// characters they would be, so the JSON stays valid.
std::string JsonString(std::string_view text);

}  // namespace cv3::cli
