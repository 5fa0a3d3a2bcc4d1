// Reads the fuzzed bytes as a TNF file to ensure the reader never crashes or writes outside the
// channel model, whatever it is given, and that the writer can put out whatever the reader took in.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "channel/TnfReader.h"
#include "channel/TnfWriter.h"
#include "SilentSink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cv3::fuzz::Silence();
    const auto model = cv3::MakeChannelModel();
    try {
        if (cv3::DataFileToBuffer({reinterpret_cast<const char*>(data), size}, *model))
            (void)cv3::SaveDataFile(*model);
    } catch (const cv3::EConvertError&) {
        // A field that does not convert is the reader's ordinary answer to a damaged file.
    }
    return 0;
}
