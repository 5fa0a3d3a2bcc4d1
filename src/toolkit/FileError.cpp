/*
 * Joins operation, path and the text of an errno value the caller has saved.
 */
#include "toolkit/FileError.h"

#include <cstring>

namespace cv3 {

std::string FileError(std::string_view what, const std::filesystem::path& file, int error) {
    return std::string(what) + " " + file.string() + ": " + std::strerror(error);
}

}  // namespace cv3
