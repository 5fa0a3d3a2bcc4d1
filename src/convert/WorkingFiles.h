// The working files of the TnfToTDF pipeline: "Config.raw", "Service.raw" and "tovix.cfg" in the
// current directory, where the encoder reads them.
//
// While a WorkingFiles object lives it holds an exclusive flock on the current directory, so that
// two pipelines in the same directory (in one process or in several) never overlap: the second waits
// for the first. Each file is written to a temporary file created exclusively in the directory and
// renamed to its fixed name, so a symbolic link planted under that name is replaced, never followed.
// Every file written is removed when the object goes, on success and failure alike.
//
// Thread safety: one object per pipeline; objects in different threads exclude each other.
#pragma once

#include "convert/CfgDescriptor.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

class WorkingFiles {
public:
    // Takes the lock, waiting for another pipeline to release it. Throws std::runtime_error when the
    // current directory cannot be opened or locked.
    WorkingFiles();
    // Removes the files written ("tovix.cfg", "Config.raw", "Service.raw", in that order) and
    // releases the lock.
    ~WorkingFiles();
    WorkingFiles(const WorkingFiles&) = delete;
    WorkingFiles& operator=(const WorkingFiles&) = delete;

    // Writes one working file (kConfigRawName, kServiceRawName or kDescriptorName); throws
    // std::runtime_error naming it.
    void Write(const char* name, std::span<const std::uint8_t> bytes);
    void Write(const char* name, std::string_view text);

private:
    int directory_ = -1;
    std::vector<std::string> written_;
};

}  // namespace cv3
