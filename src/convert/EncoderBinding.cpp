#include "convert/EncoderBinding.h"

#include "zvrdll12.h"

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

// The loaded library, released when the call is over.
class Library {
public:
    Library() {
        std::string reasons;
        if (const fs::path dir = OwnModuleDirectory(); !dir.empty()) {
            const fs::path beside = dir / kEncoderLibraryName;
            std::error_code ec;
            if (fs::exists(beside, ec)) {
                handle_ = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
                if (handle_ == nullptr)
                    throw EEncoderBinding("cannot load the download-file encoder: " + LastDlError());
                return;
            }
            reasons = "not in " + dir.string();
        }
        if (!LibraryPathIsSafe()) {
            reasons += std::string(reasons.empty() ? "" : "; ") +
                       "the library search is not used because LD_LIBRARY_PATH holds an empty or relative entry";
            throw EEncoderBinding("cannot load the download-file encoder: " + reasons);
        }
        handle_ = dlopen(kEncoderLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr)
            throw EEncoderBinding("cannot load the download-file encoder: " + reasons +
                                  (reasons.empty() ? "" : "; ") + LastDlError());
    }
    ~Library() { dlclose(handle_); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    void* Symbol(const char* name) const { return dlsym(handle_, name); }

private:
    void* handle_ = nullptr;
};

}  // namespace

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

void CallEncodeTDF(const char* descriptor, const char* output) {
    const Library library;
    const auto encode = reinterpret_cast<EncodeTDFFunction>(library.Symbol("EncodeTDF"));
    if (encode == nullptr)
        throw EEncoderBinding(std::string("cannot load the download-file encoder: ") + kEncoderLibraryName +
                              " has no EncodeTDF");
    const int result = encode(descriptor, output);
    if (result == 0) return;
    const auto error = reinterpret_cast<EncodeTDFErrorFunction>(library.Symbol("EncodeTDFError"));
    const char* reason = error ? error() : nullptr;
    if (reason != nullptr && *reason != '\0') throw EEncoderBinding(reason);
    throw EEncoderBinding("the download-file encoder failed (result " + std::to_string(result) + ")");
}

}  // namespace cv3
