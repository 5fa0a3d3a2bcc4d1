// The encoder library on Windows: LoadLibraryExA with the full path of zvrdll12.dll beside the
// module that holds this code (GetModuleHandleExA from an address of it, GetModuleFileNameA), its
// own imports looked up beside it and in the system directory; else the default safe search
// (LOAD_LIBRARY_SEARCH_DEFAULT_DIRS: the program's directory and the system directory). Never a
// bare name with the classic search, which would look in the current directory, and never a change
// to the search of the whole process (SetDllDirectory and the like): the host's stays its own.
#include "convert/EncoderLibrary.h"

#include "toolkit/Win32Error.h"

#include <windows.h>

#include <string>
#include <vector>

namespace cv3 {

const char* const kEncoderLibraryName = "zvrdll12.dll";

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

EncoderLibrary::EncoderLibrary() {
    std::string reasons;
    if (const std::filesystem::path dir = OwnModuleDirectory(); !dir.empty()) {
        const std::string beside = (dir / kEncoderLibraryName).string();
        if (GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
            handle_ = LoadLibraryExA(beside.c_str(), nullptr,
                                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (handle_ == nullptr) CannotLoadEncoder(beside + ": " + Win32Reason(GetLastError()));
            return;
        }
        reasons = "not in " + dir.string() + "; ";
    }
    handle_ = LoadLibraryExA(kEncoderLibraryName, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (handle_ == nullptr) CannotLoadEncoder(reasons + kEncoderLibraryName + ": " + Win32Reason(GetLastError()));
}

EncoderLibrary::~EncoderLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* EncoderLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace cv3
