// Parses the fuzzed data as a descriptor, to ensure the parser never crashes or reads out of bounds,
// and that whatever it accepts is complete: a header and at least one section, each naming a file.
#include "encoder/Descriptor.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cv3::DescriptorParse parse = cv3::ParseDescriptor(text, "base");
    if (parse.descriptor.has_value() == !parse.error.empty()) std::abort();
    if (parse.descriptor) {
        if (parse.descriptor->sections.empty()) std::abort();
        for (const auto& section : parse.descriptor->sections)
            if (section.file.empty() || section.line <= 0) std::abort();
    }
    return 0;
}
