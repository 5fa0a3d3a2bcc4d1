// Reading a whole file into memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace cv3 {

// Every byte of `file`. Throws std::runtime_error naming the file and the system's reason when it
// cannot be opened or read (a directory cannot be read either).
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file);

}  // namespace cv3
