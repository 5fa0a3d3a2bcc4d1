// Decompresses the fuzzed bytes as a container in stream mode, to ensure that neither coding (the
// identifiers 57 52 5A 4C and 21 48 5A 4C both lead in) ever reads or writes outside its buffers,
// and that a damaged container fails with the component's exception rather than anything else.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compress/Lzrw1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A damaged size field may ask for gigabytes; the decoder's output is bounded by its input
    // anyway, but there is nothing to learn from sizes this large.
    if (size >= 8) {
        std::int32_t stored;
        std::memcpy(&stored, data + 4, 4);
        if (stored > (1 << 24)) return 0;
    }
    cv3::TMemoryStream in({data, size});
    cv3::TMemoryStream out;
    cv3::Tlzrw1 lzrw1;
    lzrw1.UseStreams(in, out);
    try {
        if (lzrw1.Decompress() != out.Size()) __builtin_trap();
    } catch (const cv3::ELzrw1Exception&) {
        // The ordinary answer to a damaged container.
    }
    return 0;
}
