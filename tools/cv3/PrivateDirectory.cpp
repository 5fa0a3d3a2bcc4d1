/*
 * Gives its owner a temporary directory for as long as the object lives, optionally as the current
 * directory, and undoes both steps on destruction.
 */
#include "PrivateDirectory.h"

#include <random>
#include <stdexcept>
#include <string>

namespace cv3::cli {

namespace fs = std::filesystem;

PrivateDirectory::PrivateDirectory(bool enter) {
    const fs::path base = fs::temp_directory_path();
    std::random_device random;
    // Creating a directory is atomic: a name someone else holds fails and the next one is tried.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate = base / ("cv3-" + std::to_string(random()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot create a working directory in " + base.string());
    // Listed as soon as the name is known, before the remaining steps.
    listed_.emplace(path_);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace);
    if (!enter) return;
    previous_ = fs::current_path();
    fs::current_path(path_);
}

PrivateDirectory::~PrivateDirectory() {
    std::error_code ec;
    // Leaves the directory before deleting it. The error_code overloads keep a failure from
    // throwing out of the destructor.
    if (!previous_.empty()) fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
    // Unlisted last, so the name stays listed during the removal.
    listed_.reset();
}

}  // namespace cv3::cli
