/*
 * Fits files to the stream interface: input calls are forwarded, while output only appends and
 * counts its bytes.
 */
#include "compress/ContainerFiles.h"

#include <stdexcept>

namespace cv3 {

std::int64_t TInputFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    return file_.Seek(offset, origin == TSeekOrigin::Beginning ? SeekFrom::Beginning
                              : origin == TSeekOrigin::Current ? SeekFrom::Current
                                                               : SeekFrom::End);
}

std::int64_t TInputFileStream::Read(void* data, std::int64_t count) {
    // A negative count must stop here, as the cast would turn it into a huge size.
    return count < 0 ? -1 : file_.Read(data, static_cast<std::size_t>(count));
}

std::int64_t TOutputFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Position queries only: after 100 bytes written, offset 0 from Current or End gives 100.
    return offset == 0 && origin != TSeekOrigin::Beginning ? written_ : -1;
}

std::int64_t TOutputFileStream::Write(const void* data, std::int64_t count) {
    if (count < 0) return -1;
    try {
        file_.Write(data, static_cast<std::size_t>(count));
    } catch (const std::runtime_error&) {
        return 0;  // the container words the failure itself
    }
    // Skipped when the write throws, so the position counts only completed writes.
    written_ += count;
    return count;
}

}  // namespace cv3
