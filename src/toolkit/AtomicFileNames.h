// The names an atomic output works with, shared by the platforms' AtomicFile: whether a target is
// kept (KeepExisting) and the temporary names beside it.
#pragma once

#include <filesystem>
#include <string>

namespace cv3 {

// How many random temporary names are tried before a create gives up.
inline constexpr int kTemporaryNameAttempts = 100;

// Whether KeepExisting was called for `target` (compared as absolute, normal paths).
bool IsKept(const std::filesystem::path& target);

// ".<name>.XXXXXX" with six random letters and digits, for a temporary file beside `name`.
std::string TemporaryNameFor(const std::string& name);

}  // namespace cv3
