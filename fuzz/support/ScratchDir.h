// A private directory for the files a fuzz target needs, made once per process and removed at its
// exit, so that targets and replays run side by side in any working directory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace cv3::fuzz {

inline const std::filesystem::path& ScratchDir() {
    struct Dir {
        std::filesystem::path path;
        Dir() {
            std::string name = (std::filesystem::temp_directory_path() / "cv3-fuzz-XXXXXX").string();
            if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make " + name);
            path = name;
        }
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Dir dir;
    return dir.path;
}

}  // namespace cv3::fuzz
