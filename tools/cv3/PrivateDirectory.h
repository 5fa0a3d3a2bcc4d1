// A fresh directory of the user's own: for a pipeline that makes working files in the current
// directory (cv3 runs it there, so files of the same names where the user works are never touched),
// or for a copy of standard input.
#pragma once

#include "toolkit/TemporaryNames.h"

#include <filesystem>
#include <optional>

namespace cv3::cli {

// Creates a new directory below the system's temporary directory, readable by the user alone, and
// when `enter` makes it the current directory; the destructor goes back to the directory before and
// removes the new one with whatever is left in it. The directory is listed as a temporary name, so a
// signal that ends cv3 removes it too. Throws std::runtime_error when it cannot be created.
class PrivateDirectory {
public:
    explicit PrivateDirectory(bool enter);
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
    std::optional<TemporaryName> listed_;
};

}  // namespace cv3::cli
