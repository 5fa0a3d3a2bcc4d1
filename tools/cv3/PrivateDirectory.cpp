#include "PrivateDirectory.h"

#include <random>
#include <stdexcept>
#include <string>

namespace cv3::cli {

namespace fs = std::filesystem;

PrivateDirectory::PrivateDirectory() : previous_(fs::current_path()) {
    const fs::path base = fs::temp_directory_path();
    std::random_device random;
    // Creating a directory is atomic: a name someone else holds fails and the next one is tried.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate = base / ("cv3-" + std::to_string(random()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot create a working directory in " + base.string());
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace);
    fs::current_path(path_);
}

PrivateDirectory::~PrivateDirectory() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

}  // namespace cv3::cli
