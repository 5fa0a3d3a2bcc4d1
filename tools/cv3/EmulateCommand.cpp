// cv3 emulate upload|download: a receiver on a pseudo-terminal, for transfers without hardware.
#include "Command.h"

#include "emulator/ReceiverEmulator.h"

#include <cstdio>

namespace cv3::cli::emulate_command {
namespace {

// Parsing fills this struct through references that CLI11 keeps. Some options land straight in
// emulator; the stall point and the two times arrive here as plain text and numbers, and Run
// converts them.
struct Options {
    EmulatorOptions emulator;
    std::string stallAt;
    long stallMs = 0;
    long pcTimeoutMs = 10000;
};

// Completes the parsed options, starts the emulator and plays one exchange. The summary is printed
// only when the exchange ran to its end; both handlers below leave before it.
void Run(Options& o, EmulatorOptions::Mode mode) {
    o.emulator.mode = mode;
    o.emulator.stall = std::chrono::milliseconds(o.stallMs);
    o.emulator.pcTimeout = std::chrono::milliseconds(o.pcTimeoutMs);
    // --stall-ms without --stall-at skips this parse, so only the length of the stall is set. A
    // bad point is rethrown as a CLI11 validation error naming the option, the same kind of error
    // the check() rules below raise.
    if (!o.stallAt.empty()) {
        try {
            ParseStallPoint(o.stallAt, o.emulator);
        } catch (const std::invalid_argument& e) {
            throw CLI::ValidationError("--stall-at", e.what());
        }
    }
    CatchInterrupts();
    // Lets the emulator ask during its run whether Ctrl-C was pressed, so the wait for the PC can
    // end through EmulatorStopped.
    o.emulator.stopRequested = [] { return Interrupted(); };
    ReceiverEmulator emulator(o.emulator);
    // The first line of stdout is the device; whoever started us waits for it.
    std::printf("%s\n", emulator.DevicePath().c_str());
    // Into a pipe stdout is fully buffered: without the flush the path would sit in the buffer
    // while Run waits for a PC that is itself waiting for the path.
    std::fflush(stdout);
    try {
        emulator.Run();
    } catch (const EmulatorStopped&) {
        // An interrupt is an ordinary way to end the wait, so it sets an exit code and returns,
        // while a closed line counts as a failure with a message.
        SetExitCode(kExitInterrupted);
        return;
    } catch (const EmulatorLineClosed& e) {
        throw Failure(std::string(e.what()) + " before the exchange was complete");
    }
    std::printf("%s\n", emulator.Summary().c_str());
}

// Each call makes its own Options, so upload and download share no values. The callback's copy of
// the shared pointer keeps them alive after this function returns; add_option has stored
// references into them.
void AddMode(CLI::App& emulate, const char* name, const char* description, EmulatorOptions::Mode mode) {
    auto options = std::make_shared<Options>();
    auto* command = emulate.add_subcommand(name, description);
    command->add_option("--memory", options->emulator.memory,
                        "the receiver's memory: 1 MiB of plain bytes, flash addresses 0x00000-0xFFFFF, the EEPROM "
                        "block at 0-0x1FFF" +
                            std::string(mode == EmulatorOptions::Mode::Download
                                            ? " (created filled with 0xFF when missing, updated at the end)"
                                            : ""))
        ->required();
    command->add_option("--pace-baud", options->emulator.paceBaud,
                        "line model: every byte, either way, takes 10 bits at this speed before the other side sees it");
    // Registered for upload alone, so `emulate download --drop-at` is refused as an unknown
    // option.
    if (mode == EmulatorOptions::Mode::Upload)
        command->add_option("--drop-at", options->emulator.dropAt,
                            "lose byte N of the first flash block's frame once (0 is its STX), forcing the PC's "
                            "time-out and retry")
            ->check(CLI::NonNegativeNumber);
    command->add_option("--garbage", options->emulator.garbage, "send N noise bytes before the boot frame")
        ->check(CLI::NonNegativeNumber);
    command->add_option("--stall-ms", options->stallMs, "stall this long at the --stall-at point")
        ->check(CLI::NonNegativeNumber);
    command->add_option("--stall-at", options->stallAt,
                        "boot (before the boot frame), data:N (before data byte N of an upload, or the answer that "
                        "draws chunk N of a download), request:N (the N-th request, from 0)");
    command->add_option("--pc-speed", options->emulator.pcBaud,
                        "the line speed the PC must set, in bit/s (default: any of 115200, 57600, 38400, 19200, "
                        "9600)")
        ->check(CLI::PositiveNumber);
    command->add_option("--pc-timeout-ms", options->pcTimeoutMs,
                        "the PC's time-out (as cv3 upload --timeout-ms): a stall at least this long expects the PC's "
                        "retry; a byte the PC owes that has not come within twice this time is a violation")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    command->callback([options, mode] { Run(*options, mode); });
}

void Setup(CLI::App& tool) {
    auto* emulate = tool.add_subcommand(
        "emulate",
        "play a receiver on a pseudo-terminal (for tests and demos): prints the device path as the first line, "
        "waits for the PC (until Ctrl-C) and plays one exchange; exit 0 when it completed, 1 on a protocol "
        "violation by the PC");
    // A bare `cv3 emulate` is a usage error: a mode must be named.
    emulate->require_subcommand(1);
    AddMode(*emulate, "upload", "serve an upload (cv3 upload) from the memory file", EmulatorOptions::Mode::Upload);
    AddMode(*emulate, "download", "take a download (cv3 download) into the memory file", EmulatorOptions::Mode::Download);
}

const Registrar registrar(80, "emulate", Setup);

}  // namespace
}  // namespace cv3::cli::emulate_command
