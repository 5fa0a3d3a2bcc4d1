// The compression mode advice: two 32768-byte samples of the input go through the fast coder; if it
// already shrinks them below Threshold percent, Fast is recommended, otherwise (and for every input
// shorter than three blocks) Good.
#include "compress/Lzrw1.h"

#include "compress/ContainerFiles.h"

#include "toolkit/ScopeExit.h"

namespace cv3 {

namespace {

constexpr std::int64_t kBlock = kLzrBlockSize;
constexpr std::int64_t kSmallInput = 3 * kBlock;

}  // namespace

// CompressFile calls this for Auto before it allocates its own buffers, since SRCBuf and DSTBuf
// are replaced and then freed here.
TCompressMode Tlzrw1::GetBestMode() {
    std::int64_t entryPosition = -1;
    if (UseStream) {
        SetCaption("Guessing the best compression mode for the inputstream");
        if (InputStream) entryPosition = InputStream->Position();
    } else {
        SetCaption("Guessing the best compression mode for : " + InputFile);
    }
    AllocateBuffers("Lzrw1 advise : Error getting I/O buffers");
    const compress_detail::OnExit release{[this] { ReleaseBuffers(); }};
    // Throws when the stream is null, so InputStream can be dereferenced below.
    Size = InputSize("Lzrw1 advise : can not get the size of : ", "Lzrw1 advise : can not get size of inputstream !");

    TStream* in = InputStream;
    std::unique_ptr<TInputFileStream> file;
    if (UseStream) {
        if (InputStream->Seek(0, TSeekOrigin::Beginning) < 0)
            throw ELzrw1Exception("Lzrw1 edvise : can not initialize the input stream!");
    } else {
        file = std::make_unique<TInputFileStream>(InputFile);
        if (!file->IsOpen()) throw ELzrw1Exception("Lzrw1 advise : can open input file : " + InputFile);
        in = file.get();
    }
    // Compress reads from the stream's current position, so sampling must put it back, on a return
    // as on a throw.
    const compress_detail::OnExit restore{[&] {
        if (UseStream && entryPosition >= 0) InputStream->Seek(entryPosition, TSeekOrigin::Beginning);
    }};

    if (Size < kSmallInput) {
        // Only this branch changes CompressMode; after sampling, Auto stays Auto and the next
        // Compress asks again.
        CompressMode = TCompressMode::Good;
        SetCaption("Lzrw1 recommends GOOD compression :  small file !!");
        return TCompressMode::Good;
    }
    std::int64_t sampled = 0;
    std::int64_t coded = 0;
    for (const std::int64_t at : {Size / 3, 2 * Size / 3}) {
        // Rounded down to a multiple of 32768: a Size of 200000 gives 66666 and 133333, so the
        // samples start at 65536 and 131072. From 98304 bytes up the two never overlap and both
        // fit whole.
        const std::int64_t start = at / kBlock * kBlock;
        const std::int64_t read = in->Seek(start, TSeekOrigin::Beginning) < 0 ? -1 : in->Read(SRCBuf->data(), kBlock);
        if (read < 0)
            throw ELzrw1Exception(UseStream ? std::string("Lzrw1 advise : input stream read error !")
                                            : "Lzrw1 advise : read error on input file : " + InputFile);
        ProcessMessages();
        sampled += read;
        // A sample that does not shrink counts one byte more than was read, for the stored block's
        // flag.
        coded += FLZR.Compression(SRCBuf->data(), DSTBuf->data(), static_cast<std::uint32_t>(read));
    }
    // Rounded down, and for the captions only. With Threshold 40 and 65536 bytes sampled the limit
    // is 26214: 26213 coded bytes give Fast, while 26214 give Good although the caption shows 39%.
    const std::string ratio = Percent(coded, sampled);
    // 64-bit arithmetic: no threshold can overflow the comparison.
    if (coded < static_cast<std::int64_t>(Threshold) * sampled / 100) {
        SetCaption("Lzrw1 recommends FAST compression : " + ratio + "%.");
        return TCompressMode::Fast;
    }
    SetCaption("Lzrw1 recommends GOOD compression : " + ratio + "%.");
    return TCompressMode::Good;
}

}  // namespace cv3
