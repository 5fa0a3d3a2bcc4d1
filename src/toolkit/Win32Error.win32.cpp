/*
 * Turns a Windows error code into message text. A table search gives an errno value, whose
 * strerror text is preferred; a code without a row falls back to FormatMessageA, and a code the
 * system has no text for to its bare number. Win32FileError puts the operation and the file name
 * in front of whichever was found.
 */
#include "toolkit/Win32Error.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace cv3 {
namespace {

// The file and loader errors the toolkit meets, mapped as the C run-time maps them.
constexpr struct {
    DWORD error;
    int errnoValue;
} kErrnoOf[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},     {ERROR_PATH_NOT_FOUND, ENOENT},      {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},        {ERROR_BAD_NET_NAME, ENOENT},        {ERROR_INVALID_NAME, ENOENT},
    {ERROR_NO_MORE_FILES, ENOENT},      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE}, {ERROR_ACCESS_DENIED, EACCES},      {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},     {ERROR_NETWORK_ACCESS_DENIED, EACCES}, {ERROR_CANNOT_MAKE, EACCES},
    {ERROR_DRIVE_LOCKED, EACCES},       {ERROR_CURRENT_DIRECTORY, EACCES},   {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_INVALID_HANDLE, EBADF},      {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},   {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_NOT_SAME_DEVICE, EXDEV},     {ERROR_FILE_EXISTS, EEXIST},         {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_INVALID_PARAMETER, EINVAL},  {ERROR_NEGATIVE_SEEK, EINVAL},       {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_DISK_FULL, ENOSPC},          {ERROR_HANDLE_DISK_FULL, ENOSPC},    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_DIRECTORY, ENOTDIR},         {ERROR_CRC, EIO},                    {ERROR_READ_FAULT, EIO},
    {ERROR_WRITE_FAULT, EIO},           {ERROR_GEN_FAILURE, EIO},
};

}  // namespace

int ErrnoFromWin32(unsigned long error) {
    for (const auto& entry : kErrnoOf)
        if (entry.error == error) return entry.errnoValue;
    // 0 can mean "no match" because no row holds it.
    return 0;
}

std::string Win32Message(unsigned long error) {
    char text[512];
    // No arguments are passed, so IGNORE_INSERTS leaves placeholders such as %1 in the text as
    // they stand. A failure, including a message too long for the buffer, returns 0 and ends in
    // the numbered fallback.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  text, sizeof text, nullptr);
    // The length test comes first, so an empty text is never indexed at -1. "Access is
    // denied.\r\n" loses three characters and becomes "Access is denied".
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ' ||
                          text[length - 1] == '.'))
        --length;
    if (length == 0) return "system error " + std::to_string(error);
    return std::string(text, length);
}

std::string Win32Reason(unsigned long error) {
    if (const int value = ErrnoFromWin32(error); value != 0) return std::strerror(value);
    return Win32Message(error);
}

std::string Win32FileError(std::string_view what, const std::filesystem::path& file, unsigned long error) {
    return std::string(what) + " " + file.string() + ": " + Win32Reason(error);
}

}  // namespace cv3
