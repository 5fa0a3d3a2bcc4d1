/*
 * Checks the target's directory with stat and access, creating nothing; the first failing check
 * supplies the reason in the exception.
 */
#include "toolkit/OutputDirectory.h"

#include "toolkit/FileError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace cv3 {

void RequireWritableDirectory(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    // A bare name such as "out.bin" has an empty parent, which stands for the current directory.
    const std::filesystem::path directory = parent.empty() ? "." : parent;
    struct stat st {};
    int error = 0;
    if (stat(directory.c_str(), &st) != 0)
        error = errno;
    else if (!S_ISDIR(st.st_mode))
        error = ENOTDIR;
    else if (access(directory.c_str(), W_OK | X_OK) != 0)
        error = errno;
    if (error != 0) throw std::runtime_error(FileError("cannot create", file, error));
}

}  // namespace cv3
