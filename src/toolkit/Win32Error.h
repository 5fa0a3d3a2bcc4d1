// How the Windows parts word a system error: as the C library words the errno value that the error
// stands for, so that a message reads the same as on POSIX; other errors in the system's words.
// Used only by *.win32.cpp files; no Windows header is needed here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cv3 {

// The errno value for a Windows error code (GetLastError()), or 0 when none fits.
int ErrnoFromWin32(unsigned long error);

// The system's message for a Windows error code (FormatMessageA), without its final full stop and
// line break; "system error <code>" when it has none.
std::string Win32Message(unsigned long error);

// strerror of that errno value, or the system's message for the code when none fits.
std::string Win32Reason(unsigned long error);

// "<what> <file>: <reason>", as toolkit/FileError.h words an errno value.
std::string Win32FileError(std::string_view what, const std::filesystem::path& file, unsigned long error);

}  // namespace cv3
