// Sibling libraries on POSIX: dlopen by full path from the directory dladdr gives for this code (the
// program's own file through /proc/self/exe), else the loader's search when LD_LIBRARY_PATH is safe.
#include "toolkit/SiblingLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

std::string LastDlError() {
    const char* text = dlerror();
    return text ? text : "unknown reason";
}

// An empty or relative entry of LD_LIBRARY_PATH makes the loader look in the current directory.
bool LibraryPathIsSafe() {
    const char* value = std::getenv("LD_LIBRARY_PATH");
    if (value == nullptr) return true;
    std::string_view rest(value);
    for (;;) {
        const std::size_t sep = rest.find_first_of(":;");
        const std::string_view entry = rest.substr(0, sep);
        if (entry.empty() || entry.front() != '/') return false;
        if (sep == std::string_view::npos) return true;
        rest.remove_prefix(sep + 1);
    }
}

}  // namespace

std::string SiblingLibraryFile(std::string_view name) { return "lib" + std::string(name) + ".so"; }

fs::path OwnModuleDirectory() {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&OwnModuleDirectory), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
        map == nullptr)
        return {};
    // The main program's link map has no name (dladdr would report argv[0], which may be relative or
    // a bare name found through PATH); the kernel knows its real file.
    if (map->l_name == nullptr || map->l_name[0] == '\0') {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : exe.parent_path();
    }
    // A module loaded under a relative name cannot be placed for certain once the current directory
    // may have changed.
    const fs::path module(map->l_name);
    return module.is_absolute() ? module.parent_path() : fs::path();
}

SiblingLibrary::SiblingLibrary(std::string_view name) {
    const std::string file = SiblingLibraryFile(name);
    std::string reasons;
    if (const fs::path dir = OwnModuleDirectory(); !dir.empty()) {
        const fs::path beside = dir / file;
        std::error_code ec;
        if (fs::exists(beside, ec)) {
            handle_ = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle_ == nullptr) reason_ = LastDlError();
            return;
        }
        reasons = "not in " + dir.string();
    }
    if (!LibraryPathIsSafe()) {
        reason_ = reasons + (reasons.empty() ? "" : "; ") +
                  "the library search is not used because LD_LIBRARY_PATH holds an empty or relative entry";
        return;
    }
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) reason_ = reasons + (reasons.empty() ? "" : "; ") + LastDlError();
}

SiblingLibrary::~SiblingLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

void* SiblingLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace cv3
