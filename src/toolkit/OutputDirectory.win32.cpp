// On Windows the directory must exist and be a directory; whether this process may create files in
// it is told by its access control list, which only the create itself reads for certain, so that is
// left to the create.
#include "toolkit/OutputDirectory.h"

#include "toolkit/FileError.h"
#include "toolkit/Win32Error.h"

#include <windows.h>

#include <cerrno>
#include <stdexcept>

namespace cv3 {

void RequireWritableDirectory(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    const std::filesystem::path directory = parent.empty() ? "." : parent;
    const DWORD attributes = GetFileAttributesA(directory.string().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw std::runtime_error(Win32FileError("cannot create", file, GetLastError()));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) throw std::runtime_error(FileError("cannot create", file, ENOTDIR));
}

}  // namespace cv3
