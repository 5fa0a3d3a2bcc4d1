// What to tell a user whose command line did not parse.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace cv3::cli {

// The number of single-character insertions, deletions, substitutions and swaps of neighbours
// that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b);

// For the first word of `args` (the arguments after the program name) that names no subcommand or
// option where it stands: `unknown subcommand "uplaod"; did you mean "upload"?` or `tnf check:
// unknown option "--jsn"; did you mean "--json"?` (without the suggestion when nothing is close).
// Empty when every word is known, so the parser's own message applies.
std::string UnknownWordHint(const CLI::App& tool, const std::vector<std::string>& args);

}  // namespace cv3::cli
