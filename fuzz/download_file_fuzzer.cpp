// Reads the fuzzed data as a download file, to ensure the reader never crashes, never reads outside
// the file and never asks for unbounded memory, and that a file it verifies as sound gives back
// every section with the size its entry states.
#include "encoder/DownloadFile.h"
#include "encoder/TdfError.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const cv3::DownloadFile file = cv3::DownloadFile::Parse(std::vector<std::uint8_t>(data, data + size));
        if (!file.Verify().empty()) return 0;
        for (std::size_t i = 0; i < file.sections().size(); ++i)
            if (file.SectionBytes(i).size() != file.sections()[i].originalSize) std::abort();
    } catch (const cv3::ETdfError&) {
    }
    return 0;
}
