#include "compress/Lzrw1.h"

#include "compress/CodingQueue.h"
#include "compress/ContainerFiles.h"
#include "toolkit/ByteOrder.h"
#include "toolkit/ScopeExit.h"

#include <algorithm>
#include <limits>
#include <new>
#include <thread>

namespace cv3 {

namespace {

constexpr std::int64_t kBlock = kLzrBlockSize;
constexpr std::uint32_t kLargestBlock = kLzrBlockSize + 1;

constexpr const char* kNoBufferMemory = "Lzrw1 (de)compression : Failed to get memory for I/O buffers !";
constexpr const char* kLzrSizeMismatch =
    "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !";
constexpr const char* kLzhSizeMismatch = "Lzrw1 (LZH decompression) : Original and compressed sizes do not match !";

std::int32_t GetInt32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadLE32(p)); }

void PutInt32(std::uint8_t* p, std::int32_t value) { StoreLE32(p, static_cast<std::uint32_t>(value)); }

// One block of a fast compression on its way: the input piece, its coder with a hash table of its
// own, and the coded block.
struct LzrSlot {
    TLZR coder;
    BufferArray source;
    BufferArray coded;
    std::uint32_t size = 0;
    std::uint16_t length = 0;
};

}  // namespace

// The open input and output of one operation. In file mode the output is a temporary file beside
// OutputFile that Commit renames into place; destroying an uncommitted Io removes it.
struct Tlzrw1::Io {
    TStream* in = nullptr;
    TStream* out = nullptr;
    std::unique_ptr<TInputFileStream> inFile;
    std::unique_ptr<TOutputFileStream> outFile;
};

// GetBlock: hands the LZHUF coder the input, refilled 32768 bytes at a time.
class Tlzrw1::Reader final : public LzhReadProc {
public:
    Reader(Tlzrw1& owner, Io& io) : owner_(owner), io_(io) {}

private:
    bool Refill() override {
        const std::int64_t Buf = io_.in->Read(owner_.SRCBuf->data(), kBlock);
        if (Buf < 0) throw ELzrw1Exception(owner_.ReadFailure(" (LZH)"));
        owner_.InSize += Buf;
        owner_.ProcessMessages();
        owner_.ShowProgress("LZH");
        if (Buf == 0) return false;
        SetWindow(owner_.SRCBuf->data(), static_cast<std::size_t>(Buf));
        return true;
    }

    Tlzrw1& owner_;
    Io& io_;
};

// PutBlock: collects the LZHUF coder's output and writes it 32768 bytes at a time.
class Tlzrw1::Writer final : public LzhWriteProc {
public:
    Writer(Tlzrw1& owner, Io& io) : owner_(owner), io_(io) { SetWindow(owner_.DSTBuf->data(), kBlock); }

private:
    void Flush() override {
        owner_.WriteAll(io_, PendingData(), static_cast<std::int64_t>(Pending()));
        owner_.ShowProgress("LZH");
        SetWindow(owner_.DSTBuf->data(), kBlock);
    }

    Tlzrw1& owner_;
    Io& io_;
};

unsigned DefaultFastThreads() {
    // Asked once: the answer costs a system call, and every CompressBuffer makes a Tlzrw1.
    static const unsigned threads = [] {
        const unsigned cores = std::thread::hardware_concurrency();
        return cores < 2 ? 0 : std::min(cores, 4u);
    }();
    return threads;
}

Tlzrw1::Tlzrw1() = default;
Tlzrw1::~Tlzrw1() = default;

std::string Tlzrw1::Percent(std::int64_t part, std::int64_t whole) {
    return std::to_string(whole == 0 ? 0 : part * 100 / whole);
}

std::int64_t Tlzrw1::Compress() { return CompressFile(); }
std::int64_t Tlzrw1::Decompress() { return DeCompressFile(); }

void Tlzrw1::SetCaption(std::string text) {
    FCaption = std::move(text);
    if (OnCaption) OnCaption(FCaption);
}

void Tlzrw1::ProcessMessages() {
    if (OnProcessMessages) OnProcessMessages();
}

void Tlzrw1::ShowProgress(const char* coding) {
    if (Visible)
        SetCaption(std::string("(") + coding + ") Bytes in : " + std::to_string(InSize) +
                   " Bytes out : " + std::to_string(OutSize));
}

std::string Tlzrw1::ReadFailure(const char* suffix) const {
    return (UseStream ? std::string("Lzrw1 : Error reading from input stream !")
                      : "Lzrw1 : Error reading from input file : " + InputFile) +
           suffix;
}

void Tlzrw1::AllocateBuffers(const char* failure) {
    SRCBuf.reset(new (std::nothrow) BufferArray);
    DSTBuf.reset(new (std::nothrow) BufferArray);
    if (!SRCBuf || !DSTBuf) {
        ReleaseBuffers();
        throw ELzrw1Exception(failure);
    }
}

void Tlzrw1::ReleaseBuffers() {
    SRCBuf.reset();
    DSTBuf.reset();
}

void Tlzrw1::CheckRead(std::int64_t count, std::int64_t wanted) {
    if (count != wanted) throw ELzrw1Exception(ReadFailure(""));
    ProcessMessages();
}

void Tlzrw1::CheckWrite(std::int64_t count, std::int64_t wanted) {
    if (count != wanted)
        throw ELzrw1Exception(UseStream ? std::string("Lzrw1 : Error writing to output stream !")
                                        : "Lzrw1 : Error writing to output file : " + OutputFile);
    ProcessMessages();
}

void Tlzrw1::ReadExactly(Io& io, void* data, std::int64_t count) { CheckRead(io.in->Read(data, count), count); }

void Tlzrw1::WriteAll(Io& io, const void* data, std::int64_t count) {
    CheckWrite(count == 0 ? 0 : io.out->Write(data, count), count);
    OutSize += count;
}

void Tlzrw1::OpenStreams(Io& io) {
    if (UseStream) {
        if (!InputStream || InputStream->Seek(0, TSeekOrigin::Current) < 0)
            throw ELzrw1Exception("Lzrw1 (de)compression : Failed to initialize input stream !");
        if (!OutputStream || OutputStream->Seek(0, TSeekOrigin::Current) < 0)
            throw ELzrw1Exception("Lzrw1 (de)compression : Failed to initialize output stream !");
        io.in = InputStream;
        io.out = OutputStream;
        return;
    }
    io.inFile = std::make_unique<TInputFileStream>(InputFile);
    if (!io.inFile->IsOpen())
        throw ELzrw1Exception("Lzrw1 (de)compression : Failed to open input file : " + InputFile + " (" +
                              io.inFile->Failure() + ")");
    try {
        io.outFile = std::make_unique<TOutputFileStream>(OutputFile);
    } catch (const std::exception& e) {
        throw ELzrw1Exception("Lzrw1 (de)compression : Failed to open output file : " + OutputFile + " (" + e.what() +
                              ")");
    }
    io.in = io.inFile.get();
    io.out = io.outFile.get();
}

void Tlzrw1::CloseStreams(Io& io) {
    if (!io.outFile) return;
    try {
        io.outFile->Commit();
    } catch (const std::exception& e) {
        throw ELzrw1Exception("Lzrw1 : Error writing to output file : " + OutputFile + " (" + e.what() + ")");
    }
}

std::int64_t Tlzrw1::InputSize(const char* fileFailure, const char* streamFailure) {
    std::int64_t size = -1;
    std::string reason;
    if (UseStream) {
        if (InputStream) size = InputStream->Size();
    } else {
        // The header states the size before the body: only a regular file has one to state.
        TInputFileStream file(InputFile);
        size = file.Size();
        reason = file.IsOpen() ? "larger than the container's 2147483647 bytes" : file.Failure();
    }
    // The header holds the size as a signed 32-bit number.
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max())
        throw ELzrw1Exception(UseStream ? std::string(streamFailure) : fileFailure + InputFile + " (" + reason + ")");
    return size;
}

std::int64_t Tlzrw1::CompressFile() {
    const TCompressMode mode = CompressMode == TCompressMode::Auto ? GetBestMode() : CompressMode;
    // A fast compression keeps its blocks in slots of its own.
    if (mode != TCompressMode::Fast) AllocateBuffers(kNoBufferMemory);
    const compress_detail::OnExit release{[this] { ReleaseBuffers(); }};
    const std::int32_t CompIdentifier = mode == TCompressMode::Fast ? kLzrw1Identifier : kLzhIdentifier;
    Size = InputSize("Lzrw1 compression : Failed to obtain the size of : ",
                     "Lzrw1 compression : Failed to obtain the size of the input stream !");
    Io io;
    OpenStreams(io);
    OutSize = 0;
    InSize = 0;
    std::uint8_t field[4];
    PutInt32(field, CompIdentifier);
    WriteAll(io, field, 4);
    PutInt32(field, static_cast<std::int32_t>(Size));
    WriteAll(io, field, 4);
    if (mode == TCompressMode::Fast)
        LZrw1Compress(io);
    else
        LZHCompress(io);
    // A file that grew or shrank while it was read would leave a header that lies about the body.
    if (!UseStream && InSize != Size)
        throw ELzrw1Exception("Lzrw1 compression : " + InputFile + " changed size while it was read");
    CloseStreams(io);
    if (Visible)
        SetCaption((UseStream ? std::string("Lzrw1 : inputstream") : InputFile + " : Lzrw1 :") +
                   " successfully compressed at " + Percent(OutSize, InSize) + "%");
    return OutSize;
}

std::int64_t Tlzrw1::DeCompressFile() {
    AllocateBuffers(kNoBufferMemory);
    const compress_detail::OnExit release{[this] { ReleaseBuffers(); }};
    Io io;
    OpenStreams(io);
    std::uint8_t field[4];
    ReadExactly(io, field, 4);
    const std::int32_t Identifier = GetInt32(field);
    if (Identifier != kLzrw1Identifier && Identifier != kLzhIdentifier)
        throw ELzrw1Exception(UseStream ? std::string("Lzrw1 decompression : input stream contains no valid header !")
                                        : InputFile + " : Lzrw1 decompression : this file has no valid header !");
    InSize = 4;
    OutSize = 0;
    if (Identifier == kLzrw1Identifier)
        LZrw1Decompress(io);
    else
        LZHDecompress(io);
    CloseStreams(io);
    if (Visible)
        SetCaption((UseStream ? std::string("LZrw1 : inputstream") : InputFile + " : Lzrw1 :") +
                   " successfully decompressed at " + Percent(OutSize, InSize) + "%");
    return OutSize;
}

void Tlzrw1::ReadSizeField(Io& io) {
    std::uint8_t field[4];
    ReadExactly(io, field, 4);
    Size = GetInt32(field);
    InSize += 4;
}

void Tlzrw1::LZrw1Compress(Io& io) {
    // Every block stands alone, so coder threads may code several at once; the calling thread
    // reads, writes and reports in the blocks' order, as it does when it codes them itself.
    const std::size_t threads =
        Size < FastThreadsFrom ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(FastThreads, Size / kBlock + 1));
    // A slot for each coder thread and the calling thread, and one read ahead (more measured no
    // faster); about 90 KB each.
    const std::size_t slotCount = threads == 0 ? 1 : threads + 2;
    // Each slot on its own: pieces of this size come from the heap and so are reused from the last
    // operation, where one large piece would be fresh pages to fault in.
    std::vector<std::unique_ptr<LzrSlot>> slots(slotCount);
    for (auto& slot : slots) {
        slot.reset(new (std::nothrow) LzrSlot);
        if (!slot) throw ELzrw1Exception(kNoBufferMemory);
    }
    InSize = 0;
    compress_detail::CodingQueue queue(
        slotCount, true,
        [&slots](std::size_t n) {
            LzrSlot& slot = *slots[n];
            slot.length = slot.coder.Compression(slot.source.data(), slot.coded.data(), slot.size);
        },
        [&](std::size_t n) {
            const LzrSlot& slot = *slots[n];
            InSize += slot.size;
            std::uint8_t length[2];
            StoreLE16(length, slot.length);
            WriteAll(io, length, 2);
            WriteAll(io, slot.coded.data(), slot.length);
            ShowProgress("LZRW1/KH");
        });
    queue.UseThreads(threads);
    std::int64_t SRCSize = kBlock;
    while (SRCSize == kBlock) {
        LzrSlot& slot = *slots[queue.Current()];
        SRCSize = io.in->Read(slot.source.data(), kBlock);
        if (SRCSize < 0) throw ELzrw1Exception(ReadFailure(" (LZRW1/KH)"));
        ProcessMessages();
        slot.size = static_cast<std::uint32_t>(SRCSize);
        queue.Submit();
    }
    queue.Finish();
}

void Tlzrw1::LZrw1Decompress(Io& io) {
    ReadSizeField(io);
    std::int64_t DSTSize = kBlock;
    // The writer marks the last block by its decoding to fewer than 32768 bytes.
    while (DSTSize == kBlock) {
        std::uint8_t length[2];
        ReadExactly(io, length, 2);
        const std::uint32_t L = LoadLE16(length);
        if (L > kLargestBlock) CheckRead(0, L);  // no coder writes such a block, nor does it fit the buffer
        ReadExactly(io, SRCBuf->data(), L);
        InSize += L + 2;
        DSTSize = TLZR::Decompression(SRCBuf->data(), DSTBuf->data(), L);
        if (DSTSize < 0) throw ELzrw1Exception(kLzrSizeMismatch);
        WriteAll(io, DSTBuf->data(), DSTSize);
        ShowProgress("LZRW1/KH");
    }
    if (OutSize != Size) throw ELzrw1Exception(kLzrSizeMismatch);
}

void Tlzrw1::LZHCompress(Io& io) {
    Reader reader(*this, io);
    Writer writer(*this, io);
    FLZH.LZHPack(reader, writer);
}

void Tlzrw1::LZHDecompress(Io& io) {
    ReadSizeField(io);
    Reader reader(*this, io);
    Writer writer(*this, io);
    FLZH.LZHUnpack(Size, reader, writer);
    if (OutSize != Size) throw ELzrw1Exception(kLzhSizeMismatch);
}

std::vector<std::uint8_t> CompressBuffer(std::span<const std::uint8_t> data, TCompressMode mode) {
    TBorrowedMemoryStream in(data);
    TMemoryStream out;
    // Room for a container that does not shrink (LZRW1/KH's worst case, a stored block for every
    // 32768 bytes); the LZHUF coding of random bytes stays below that.
    out.Reserve(data.size() + data.size() / kBlock * 3 + 16);
    Tlzrw1 lzrw1;
    lzrw1.CompressMode = mode;
    lzrw1.UseStreams(in, out);
    lzrw1.Compress();
    return out.TakeBytes();
}

std::vector<std::uint8_t> DecompressBuffer(std::span<const std::uint8_t> container) {
    TBorrowedMemoryStream in(container);
    TMemoryStream out;
    // The stored size, as far as it is plausible: a damaged field must not reserve gigabytes.
    constexpr std::int32_t kLargestReserve = 64 << 20;
    if (container.size() >= 8) out.Reserve(static_cast<std::size_t>(std::clamp(GetInt32(&container[4]), 0, kLargestReserve)));
    Tlzrw1 lzrw1;
    lzrw1.UseStreams(in, out);
    lzrw1.Decompress();
    return out.TakeBytes();
}

}  // namespace cv3
