// Loading a shared library that ships beside this system's own code: the download-file encoder and
// the window module. The platform part is SiblingLibrary.<platform>.cpp.
//
// Where a sibling is looked for, in this order:
//  1. the directory of the module that holds this code: the pipeline's library inside a host, or
//     the program itself (cv3, the tests);
//  2. the platform's library search for the bare file name, but never one that includes the
//     current directory: on POSIX only when LD_LIBRARY_PATH holds no empty or relative entry (those
//     stand for the current directory), then the run path, the loader cache and the system
//     directories; on Windows the program's directory and the system directory.
// The current directory is never searched: a library planted there would run with the user's rights.
//
// Thread-safe: each object loads and releases its library on its own (the loader counts references).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cv3 {

// The file name of the sibling `name`: "lib<name>.so" on POSIX, "<name>.dll" on Windows.
std::string SiblingLibraryFile(std::string_view name);

// The directory of the module that holds this code; empty when it cannot be told for certain.
std::filesystem::path OwnModuleDirectory();

// A sibling library, loaded for as long as the object lives.
class SiblingLibrary {
public:
    // Loads SiblingLibraryFile(name) as above; see Loaded and Reason.
    explicit SiblingLibrary(std::string_view name);
    ~SiblingLibrary();
    SiblingLibrary(const SiblingLibrary&) = delete;
    SiblingLibrary& operator=(const SiblingLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // Why it is not loaded: where it was looked for and what the loader said.
    const std::string& Reason() const { return reason_; }
    // The entry `name`, or null (also when not loaded).
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string reason_;
};

}  // namespace cv3
