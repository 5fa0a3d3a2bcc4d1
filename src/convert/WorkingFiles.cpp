#include "convert/WorkingFiles.h"

#include "toolkit/AtomicFile.h"

#include <algorithm>
#include <filesystem>

namespace cv3 {

WorkingFiles::WorkingFiles(std::chrono::milliseconds lockWait) : lock_(lockWait) { written_.reserve(3); }

WorkingFiles::~WorkingFiles() {
    for (const char* name : {kDescriptorName, kConfigRawName, kServiceRawName})
        if (std::ranges::find(written_, name) != written_.end()) {
            std::error_code ec;  // nothing to do about a failure here: the file was ours to tidy away
            std::filesystem::remove(name, ec);
        }
    listed_.clear();
}  // the lock goes last

void WorkingFiles::Write(const char* name, std::span<const std::uint8_t> bytes) {
    // A failed write leaves the name as it was (AtomicFile), so only a written file is ours to remove.
    WriteFileAtomically(name, bytes);
    if (std::ranges::find(written_, name) == written_.end()) {
        written_.emplace_back(name);
        listed_.push_back(std::make_unique<TemporaryName>(name));
    }
}

void WorkingFiles::Write(const char* name, std::string_view text) {
    Write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace cv3
