// Whether an output file can be created where it is to go, asked before work that would be lost if
// it could not. Wholly the platform's (OutputDirectory.<platform>.cpp).
#pragma once

#include <filesystem>

namespace cv3 {

// Throws std::runtime_error "cannot create <file>: <reason>" unless the directory that is to hold
// `file` exists, is a directory and this process may create files in it.
void RequireWritableDirectory(const std::filesystem::path& file);

}  // namespace cv3
