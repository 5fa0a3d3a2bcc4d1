// Names of files that exist only while an operation runs (an output's temporary file, a pipeline's
// working files or private working directory), so that a program ended by a signal leaves none of
// them behind. A listed directory is removed with everything in it.
//
// A name is listed from construction of its TemporaryName until the object goes or is released.
// RemoveTemporaryNames() unlinks every listed name and is async-signal-safe. Only a program that
// calls InstallTemporaryCleanup() removes them on SIGTERM and SIGHUP; a library host keeps its own
// signal handling. At most kMaxTemporaryNames names are listed at once; more are simply not listed.
//
// The platform part (TemporaryNames.<platform>.cpp) is InstallTemporaryCleanup and RemoveListedFile.
//
// Thread safety: names may be listed and released from any thread.
#pragma once

#include <cstddef>
#include <filesystem>

namespace cv3 {

inline constexpr std::size_t kMaxTemporaryNames = 64;

class TemporaryName {
public:
    // Lists `file` (made absolute, so a later change of directory does not matter).
    explicit TemporaryName(const std::filesystem::path& file);
    ~TemporaryName() { Release(); }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    // Takes the name off the list (the file was renamed into place or removed).
    void Release() noexcept;

private:
    int slot_ = -1;
};

// Unlinks every listed file; for a signal handler that is about to end the process.
void RemoveTemporaryNames() noexcept;

// SIGTERM and SIGHUP remove the listed files and then end the process as the signal would (on
// Windows: closing the console, logging off and shutting down).
void InstallTemporaryCleanup();

// Removes one file by name, or a directory with what it holds; async-signal-safe. For
// RemoveTemporaryNames.
void RemoveListedFile(const char* file) noexcept;

}  // namespace cv3
