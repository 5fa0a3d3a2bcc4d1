// Sibling libraries on Windows: LoadLibraryExA with the full path of the DLL beside the module that holds this code (GetModuleHandleExA from an address of it, GetModuleFileNameA), its
// own imports looked up beside it and in the system directory; else the default safe search
// (LOAD_LIBRARY_SEARCH_DEFAULT_DIRS: the program's directory and the system directory). Never a
// bare name with the classic search, which would look in the current directory, and never a change
// to the search of the whole process (SetDllDirectory and the like): the host's stays its own.
#include "toolkit/SiblingLibrary.h"

#include "toolkit/Win32Error.h"

#include <windows.h>

#include <string>
#include <vector>

namespace cv3 {

std::string SiblingLibraryFile(std::string_view name) { return std::string(name) + ".dll"; }

std::filesystem::path OwnModuleDirectory() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&OwnModuleDirectory), &module))
        return {};
    // A path longer than the buffer comes back cut short: try a larger one.
    for (std::vector<char> name(MAX_PATH); name.size() <= 32768; name.resize(name.size() * 2)) {
        const DWORD length = GetModuleFileNameA(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            const std::filesystem::path file(std::string(name.data(), length));
            return file.is_absolute() ? file.parent_path() : std::filesystem::path();
        }
    }
    return {};
}

SiblingLibrary::SiblingLibrary(std::string_view name) {
    const std::string file = SiblingLibraryFile(name);
    std::string reasons;
    if (const std::filesystem::path dir = OwnModuleDirectory(); !dir.empty()) {
        const std::string beside = (dir / file).string();
        if (GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
            handle_ = LoadLibraryExA(beside.c_str(), nullptr,
                                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (handle_ == nullptr) reason_ = beside + ": " + Win32Reason(GetLastError());
            return;
        }
        reasons = "not in " + dir.string() + "; ";
    }
    handle_ = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (handle_ == nullptr) reason_ = reasons + file + ": " + Win32Reason(GetLastError());
}

SiblingLibrary::~SiblingLibrary() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SiblingLibrary::Symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

}  // namespace cv3
