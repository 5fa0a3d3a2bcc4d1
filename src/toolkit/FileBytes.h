// Reading a file, or the start of one, into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace cv3 {

// Every byte of `file`. Throws std::runtime_error ("cannot read <file>: <reason>") when it cannot be
// opened or read (a directory cannot be read either).
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file);

// At most `limit` bytes from the start of `file`, for a reader that looks at a fixed-size image and
// must not load whatever else a wrong file holds. Throws std::runtime_error ("cannot open <file>:
// <reason>" or "cannot read <file>: <reason>").
std::vector<std::uint8_t> ReadFileStart(const std::filesystem::path& file, std::size_t limit);

}  // namespace cv3
