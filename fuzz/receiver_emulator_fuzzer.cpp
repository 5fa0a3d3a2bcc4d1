// Feeds the fuzzed bytes to the receiver emulator as everything the PC sends, in an upload or a
// download, to ensure the emulator never crashes nor reads outside its memory whatever the PC sends,
// and that it ends in one of its own answers: the conversation done, a named protocol violation, or
// the PC gone.
#include "FuzzInput.h"
#include "ScratchDir.h"
#include "ScriptedPc.h"
#include "emulator/ReceiverEmulator.h"
#include "toolkit/AtomicFile.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace cv3;

// The PC: its bytes are the fuzzed ones, in order; what the emulator sends is not looked at.
class FuzzedPc final : public fuzz::ScriptedPc {
public:
    explicit FuzzedPc(fuzz::FuzzInput& input) : input_(input) {}
    bool ToPc(std::uint8_t) override { return true; }
    bool FromPc(std::uint8_t& byte) override {
        if (input_.Empty()) return false;
        byte = input_.Byte();
        return true;
    }
    bool PcWaiting() override { return !input_.Empty(); }
    void Stall(std::chrono::milliseconds) override {}

private:
    fuzz::FuzzInput& input_;
};

bool Named(std::string_view message) {
    return message.starts_with("protocol violation") || message.starts_with("the download file received does not check");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path memory = [] {
        const fs::path path = fuzz::ScratchDir() / "memory";
        std::vector<std::uint8_t> bytes(kReceiverMemorySize);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
        WriteFileAtomically(path, bytes);
        return path;
    }();
    static const fs::path downloadMemory = fuzz::ScratchDir() / "download-memory";

    fuzz::FuzzInput input(data, size);
    // Two bytes of set-up: the conversation and the emulator's troubles.
    const std::uint8_t how = input.Byte();
    const std::uint8_t index = input.Byte();
    EmulatorOptions options;
    const bool upload = (how & 1) == 0;
    options.mode = upload ? EmulatorOptions::Mode::Upload : EmulatorOptions::Mode::Download;
    options.memory = upload ? memory : downloadMemory;
    options.garbage = (how >> 1) & 3;
    options.dropAt = (how & 8) != 0 ? index : -1;
    const int stallPoint = (how >> 4) & 3;
    if (stallPoint != 0) {
        options.stallAt = static_cast<EmulatorOptions::StallPoint>(stallPoint);
        options.stallIndex = index;
        options.stall = options.pcTimeout;
    }
    options.pieceSize = (how & 0x40) != 0 ? 4096 : 1 + index;
    std::error_code ec;
    fs::remove(downloadMemory, ec);

    FuzzedPc pc(input);
    fuzz::UseScriptedPc(&pc);
    ReceiverEmulator emulator(options);
    try {
        emulator.Run();
        if (emulator.Summary().empty()) std::abort();
    } catch (const EmulatorViolation& e) {
        if (!Named(e.what())) std::abort();
    } catch (const EmulatorLineClosed&) {
    }
    fuzz::UseScriptedPc(nullptr);
    return 0;
}
