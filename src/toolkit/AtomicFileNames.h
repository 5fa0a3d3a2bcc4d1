// The names an atomic output works with, shared by the platforms' AtomicFile: whether a target is
// kept (KeepExisting) or backed up (BackUpExisting), and the temporary names beside it.
#pragma once

#include <filesystem>
#include <string>

namespace cv3 {

// How many random temporary names are tried before a create gives up.
inline constexpr int kTemporaryNameAttempts = 100;

// Whether KeepExisting was called for `target` (compared as absolute, normal paths).
bool IsKept(const std::filesystem::path& target);

// Whether BackUpExisting was called for `target`.
bool IsBackedUp(const std::filesystem::path& target);

// The name the old file of `name` is kept under: "<name>~".
std::string BackupNameFor(const std::string& name);

// ".<name>.XXXXXX" with six random letters and digits, for a temporary file beside `name`.
std::string TemporaryNameFor(const std::string& name);

}  // namespace cv3
