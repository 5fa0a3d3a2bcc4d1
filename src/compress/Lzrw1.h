// Tlzrw1: the compressed container and its file and stream driver, and the compression mode advice.
//
// A container is an 8-byte header, identifier (4 bytes) and uncompressed size (signed 32-bit, little
// endian), followed by the body. `Good` codes the whole input as one LZHUF bit stream (identifier
// 21 48 5A 4C); `Fast` cuts it into 32768-byte pieces coded with LZRW1/KH, each stored as a 2-byte
// length and the block (identifier 57 52 5A 4C); `Auto` lets the advice pick one per input.
// Decompression follows the identifier, whatever CompressMode says.
//
// In file mode InputFile is read and OutputFile written through a temporary file that replaces it
// only when the operation succeeds. In stream mode reading and writing start at the streams'
// current positions, and the size in the header is the input stream's total size.
//
// Progress and result texts go to OnCaption; OnProcessMessages is called wherever the component lets
// a GUI loop run (after every read or write check and buffer refill). Both may be left empty.
//
// Failures throw ELzrw1Exception, or the codecs' own exceptions.
// Thread-safety: one operation at a time per object; distinct objects are independent. A fast
// compression of a large input codes its blocks on threads of its own (FastThreads), all joined
// before Compress returns or throws; the callbacks, the reads and the writes stay on the calling
// thread.
#pragma once

#include "compress/Lzh.h"
#include "compress/Lzrw1Kh.h"
#include "compress/Stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv3 {

class ELzrw1Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TCompressMode : std::uint8_t { Good = 0, Fast = 1, Auto = 2 };

// The identifiers as 32-bit numbers: read big-endian they spell "LZRW" and "LZH!".
inline constexpr std::int32_t kLzrw1Identifier = 0x4C5A5257;
inline constexpr std::int32_t kLzhIdentifier = 0x4C5A4821;

// The coder threads a fast compression uses by default: one per core, at most 4; none on one core.
unsigned DefaultFastThreads();

class Tlzrw1 {
public:
    Tlzrw1();
    ~Tlzrw1();
    Tlzrw1(const Tlzrw1&) = delete;
    Tlzrw1& operator=(const Tlzrw1&) = delete;

    // Properties, read and written directly.
    std::string InputFile;
    std::string OutputFile;
    TCompressMode CompressMode = TCompressMode::Good;
    bool UseStream = false;
    TStream* InputStream = nullptr;   // not owned
    TStream* OutputStream = nullptr;  // not owned
    std::int32_t Threshold = 40;      // percent, for the advice
    bool Visible = true;              // the progress and result captions are shown only when set
    // A fast compression of an input of at least FastThreadsFrom bytes codes several blocks at once,
    // on up to FastThreads threads of its own and the calling thread; smaller inputs, or FastThreads
    // 0, are coded on the calling thread alone. The container is the same either way. A thread costs
    // about 20-35 us to start and often as much again before it first runs, which a flash image of
    // 393216 bytes (300 us of coding) does not earn back, while 512 KiB of text does.
    std::int64_t FastThreadsFrom = 524288;
    unsigned FastThreads = DefaultFastThreads();

    // Stream mode with these two streams.
    void UseStreams(TStream& input, TStream& output) {
        UseStream = true;
        InputStream = &input;
        OutputStream = &output;
    }

    std::function<void(const std::string&)> OnCaption;
    std::function<void()> OnProcessMessages;
    const std::string& Caption() const { return FCaption; }

    // Writes the container of the input to the output; returns the bytes written, header included.
    std::int64_t Compress();
    // Restores the container in the input to the output; returns the bytes written.
    std::int64_t Decompress();
    // The coding the advice recommends for the input: Good or Fast, never Auto. For an input below
    // 98304 bytes it is Good, and CompressMode becomes Good too. In stream mode the input stream's
    // position is restored.
    TCompressMode Advise() { return GetBestMode(); }

private:
    class Reader;
    class Writer;
    struct Io;

    TCompressMode GetBestMode();
    std::int64_t CompressFile();
    std::int64_t DeCompressFile();
    void LZrw1Compress(Io& io);
    void LZrw1Decompress(Io& io);
    void LZHCompress(Io& io);
    void LZHDecompress(Io& io);
    void OpenStreams(Io& io);
    void CloseStreams(Io& io);
    std::int64_t InputSize(const char* fileFailure, const char* streamFailure);
    void ReadSizeField(Io& io);
    void AllocateBuffers(const char* failure);
    void ReleaseBuffers();
    void ReadExactly(Io& io, void* data, std::int64_t count);
    void WriteAll(Io& io, const void* data, std::int64_t count);
    void CheckRead(std::int64_t count, std::int64_t wanted);
    void CheckWrite(std::int64_t count, std::int64_t wanted);
    void ShowProgress(const char* coding);
    void SetCaption(std::string text);
    void ProcessMessages();
    std::string ReadFailure(const char* suffix) const;
    // part × 100 div whole in 64 bits, as a caption shows it; 0 when whole is 0.
    static std::string Percent(std::int64_t part, std::int64_t whole);

    TLZH FLZH;
    TLZR FLZR;
    std::unique_ptr<BufferArray> SRCBuf;
    std::unique_ptr<BufferArray> DSTBuf;
    std::int64_t InSize = 0;
    std::int64_t OutSize = 0;
    std::int64_t Size = 0;
    std::string FCaption;
};

// Compresses `data` into a container in memory (stream mode). Throws as Compress does.
std::vector<std::uint8_t> CompressBuffer(std::span<const std::uint8_t> data, TCompressMode mode);
// Restores a container held in memory (stream mode). Throws as Decompress does.
std::vector<std::uint8_t> DecompressBuffer(std::span<const std::uint8_t> container);

}  // namespace cv3
