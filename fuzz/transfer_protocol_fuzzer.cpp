// Plays an upload or a download between the PC's protocol machine and the receiver emulator over a
// line the fuzzed bytes disturb (bytes lost, damaged, added or arriving together, time-outs, Cancel,
// the close box, a failing port), to ensure the machine never writes after it has closed the line,
// closes the line and the dialog exactly once, keeps the progress within 0 ... 100 and never indexes
// its image or chunk buffers outside, however the conversation goes; and that an upload both sides
// complete over a line that only lost bytes holds exactly the memory served.
#include "FuzzInput.h"
#include "ScratchDir.h"
#include "ScriptedPc.h"
#include "encoder/DownloadFileWriter.h"
#include "transfer/DownloadProtocol.h"
#include "emulator/ReceiverEmulator.h"
#include "transfer/UploadProtocol.h"
#include "support/TransferFakes.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FileBytes.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace cv3;

constexpr std::chrono::milliseconds kPcTimeout{10000};

// The files the conversations use, made once: the receiver's memory for uploads, a sound download
// file and the same file cut short.
struct Files {
    fs::path memory = fuzz::ScratchDir() / "memory";
    fs::path downloadMemory = fuzz::ScratchDir() / "download-memory";
    fs::path upload = fuzz::ScratchDir() / "upload.raw";
    fs::path unwritable = fuzz::ScratchDir() / "missing" / "upload.raw";
    fs::path sound = fuzz::ScratchDir() / "sound.tdf";
    fs::path cut = fuzz::ScratchDir() / "cut.tdf";
    std::vector<std::uint8_t> expectedImage;  // what an upload of the memory gives

    Files() {
        std::vector<std::uint8_t> memoryBytes(kReceiverMemorySize);
        for (std::size_t i = 0; i < memoryBytes.size(); ++i) memoryBytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
        WriteFileAtomically(memory, memoryBytes);
        for (std::size_t i = 0; i < memoryBytes.size(); ++i)
            if (i < kUploadEepromSize || i >= kUploadFlashBase) expectedImage.push_back(static_cast<std::uint8_t>(~memoryBytes[i]));
        std::vector<std::uint8_t> text(300), table(200);
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>("channel "[i % 8]);
        for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 31);
        const std::vector<std::uint8_t> file = BuildDownloadFile(
            0x12345000, 0x12345FFF, 3, {{0x10, SectionType::Flash, true, text}, {0x1000, SectionType::Flash, false, table}});
        WriteFileAtomically(sound, file);
        WriteFileAtomically(cut, std::vector<std::uint8_t>(file.begin(), file.begin() + file.size() / 2));
    }
};

// The PC's side of the emulator's line: what the emulator sends reaches the machine as received
// characters, disturbed as the fuzzed bytes decide, and what the machine writes goes back.
class Driver final : public fuzz::ScriptedPc {
public:
    Driver(fuzz::FuzzInput& input, TransferProtocol& machine, test::ScriptLine& line, test::ScriptTimer& timer,
           UploadProtocol* upload)
        : input_(input), machine_(machine), line_(line), timer_(timer), upload_(upload) {}

    bool ToPc(std::uint8_t byte) override {
        if (machine_.Ended()) return false;
        if (clean_ > 0) {
            --clean_;
            Arrive(byte);
            return true;
        }
        // Once the script is over the receiver's bytes are lost: the PC's time-outs end the story.
        if (input_.Empty()) return true;
        const std::uint8_t op = input_.Byte();
        const int arg = op >> 3;
        switch (op & 7) {
            case 0:  // this byte and the next 2^arg - 1 pass undisturbed
                clean_ = (1u << std::min(arg, 16)) - 1;
                Arrive(byte);
                break;
            case 1: break;  // lost on the line
            case 2:  // damaged
                altered_ = true;
                Arrive(input_.Byte());
                break;
            case 3:  // followed by a stray byte
                altered_ = true;
                Arrive(byte);
                Arrive(input_.Byte());
                break;
            case 4:  // the PC's time-out runs out first
                Tick();
                Arrive(byte);
                break;
            case 5: machine_.BitBtn1Click(); break;
            case 6:
                if (arg & 1)
                    machine_.FormClose();
                else
                    machine_.Abandon("the port failed");
                break;
            default:  // this byte and the next `arg` arrive in one event
                held_ = arg + 1;
                Arrive(byte);
                break;
        }
        return true;
    }

    bool FromPc(std::uint8_t& byte) override {
        Deliver();
        // A PC that has nothing to say waits for its time-out, which resends.
        for (int i = 0; i < 2 && !Waiting(); ++i) Tick();
        if (!Waiting()) return false;
        byte = line_.written[read_++];
        return true;
    }

    bool PcWaiting() override {
        Deliver();
        return Waiting();
    }

    void Stall(std::chrono::milliseconds span) override {
        Deliver();
        if (span >= kPcTimeout) Tick();
    }

    // The conversation is over on the receiver's side: the PC's time-outs run out, then the user
    // cancels.
    // Whether every byte that reached the PC was one the emulator sent, in order (lost ones aside).
    bool Unaltered() const { return !altered_; }

    void Finish() {
        Deliver();
        for (int i = 0; i < 3; ++i) Tick();
        machine_.BitBtn1Click();
    }

private:
    void Arrive(std::uint8_t byte) {
        line_.incoming.push_back(byte);
        if (held_ > 1) {
            --held_;
            return;
        }
        Deliver();
    }

    // Hands what has arrived to the machine, in one received-characters event per 128 bytes.
    void Deliver() {
        held_ = 0;
        while (!line_.incoming.empty() && !machine_.Ended()) machine_.Comm1RxChar(static_cast<int>(line_.incoming.size()));
    }

    void Tick() {
        if (upload_ != nullptr && timer_.running && !machine_.Ended()) upload_->Timer1Timer();
    }

    // Whether the machine has written a byte the emulator has not read yet.
    bool Waiting() {
        if (read_ < line_.written.size()) return true;
        line_.written.clear();
        read_ = 0;
        return false;
    }

    fuzz::FuzzInput& input_;
    TransferProtocol& machine_;
    test::ScriptLine& line_;
    test::ScriptTimer& timer_;
    UploadProtocol* upload_;
    std::uint32_t clean_ = 0;
    bool altered_ = false;
    int held_ = 0;
    std::size_t read_ = 0;  // of line_.written
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Files files;
    fuzz::FuzzInput input(data, size);
    // Four bytes of set-up: the conversation and the emulator's troubles.
    const std::uint8_t how = input.Byte();
    const std::uint8_t stallIndex = input.Byte();
    const std::uint8_t dropAt = input.Byte();
    const std::uint8_t piece = input.Byte();
    const bool upload = (how & 1) == 0;
    const bool troubled = (how & 2) != 0;  // upload: the image cannot be written; download: the file is cut

    EmulatorOptions options;
    options.mode = upload ? EmulatorOptions::Mode::Upload : EmulatorOptions::Mode::Download;
    options.memory = upload ? files.memory : files.downloadMemory;
    options.garbage = (how >> 2) & 7;
    const int stallPoint = how >> 5;
    if (stallPoint >= 1 && stallPoint <= 3) {
        options.stallAt = static_cast<EmulatorOptions::StallPoint>(stallPoint);
        options.stall = kPcTimeout;
        options.stallIndex = stallIndex;
    }
    options.dropAt = dropAt == 0xFF ? -1 : dropAt;
    options.pcTimeout = kPcTimeout;
    options.pieceSize = static_cast<std::uint16_t>(1 + piece * 16);
    std::error_code ec;
    fs::remove(files.downloadMemory, ec);

    g_UpAtSeen = false;
    g_DownAtSeen = false;
    test::ScriptLine line;
    test::ScriptView view;
    test::ScriptTimer timer;
    std::unique_ptr<TransferInFile> in;
    std::unique_ptr<TransferProtocol> machine;
    UploadProtocol* up = nullptr;
    if (upload) {
        auto protocol = std::make_unique<UploadProtocol>(line, view, timer, troubled ? files.unwritable : files.upload);
        protocol->FormShow();
        up = protocol.get();
        machine = std::move(protocol);
    } else {
        in = std::make_unique<TransferInFile>(troubled ? files.cut : files.sound);
        auto protocol = std::make_unique<DownloadProtocol>(line, view, *in);
        protocol->StartDownloadtoIRD();
        machine = std::move(protocol);
    }

    Driver driver(input, *machine, line, timer, up);
    fuzz::UseScriptedPc(&driver);
    ReceiverEmulator emulator(options);
    bool served = false;
    try {
        emulator.Run();
        served = true;
    } catch (const EmulatorViolation&) {
    } catch (const EmulatorLineClosed&) {
    }
    driver.Finish();
    fuzz::UseScriptedPc(nullptr);

    if (!machine->Ended() || line.writesAfterClose != 0 || line.closes != 1 || view.closes != 1) std::abort();
    for (const int percent : view.progress)
        if (percent < 0 || percent > 100) std::abort();
    // An upload both sides completed over a line that only lost bytes holds the memory served.
    if (up != nullptr && served && driver.Unaltered() && up->ImageWritten() &&
        ReadFileBytes(files.upload, files.expectedImage.size() + 1) != files.expectedImage)
        std::abort();
    return 0;
}
