// How a failed file operation is worded for the user.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cv3 {

// "<what> <file>: <strerror(error)>", the one place errno becomes a message.
std::string FileError(std::string_view what, const std::filesystem::path& file, int error);

}  // namespace cv3
