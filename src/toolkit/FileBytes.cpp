/*
 * Reads a file into memory in chunks, up to a byte limit. One reader treats a file beyond the
 * limit as an error, the other returns just the beginning; both share the same loop and throw
 * std::runtime_error on failure.
 */
#include "toolkit/FileBytes.h"

#include <algorithm>
#include <stdexcept>

namespace cv3 {
namespace {

constexpr std::size_t kChunk = 65536;

// `openFailure` words a failure to open: the two readers' callers report it differently.
std::vector<std::uint8_t> ReadUpTo(const std::filesystem::path& file, std::size_t limit, const char* openFailure) {
    InputFile input(file);
    if (!input.IsOpen())
        throw std::runtime_error((input.OpenFailed() ? openFailure : "cannot read") + (" " + file.string()) + ": " +
                                 input.Failure());
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < limit) {
        const std::size_t got = bytes.size();
        // With a limit of 100000 the requests are 65536 and then 34464 bytes, so the buffer grows
        // with the data read and not straight to the limit.
        const std::size_t want = std::min(limit - got, kChunk);
        bytes.resize(got + want);
        const std::int64_t n = input.Read(bytes.data() + got, want);
        if (n < 0) throw std::runtime_error("cannot read " + file.string() + ": " + input.Failure());
        bytes.resize(got + static_cast<std::size_t>(n));
        // A read shorter than requested is taken as the end of the file.
        if (static_cast<std::size_t>(n) < want) break;
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, std::size_t largest) {
    // One byte extra tells a full file from an oversized one: with largest 10, a read of 11 bytes
    // throws and 10 passes.
    std::vector<std::uint8_t> bytes = ReadUpTo(file, largest + 1, "cannot read");
    if (bytes.size() > largest)
        throw std::runtime_error(file.string() + ": larger than " + std::to_string(largest) +
                                 " bytes, more than a file of its kind holds");
    return bytes;
}

std::vector<std::uint8_t> ReadFileStart(const std::filesystem::path& file, std::size_t limit) {
    return ReadUpTo(file, limit, "cannot open");
}

}  // namespace cv3
