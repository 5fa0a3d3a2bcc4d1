// A receiver on a pseudo-terminal, for transfers without hardware: it plays the receiver's side of
// the upload and download conversations against a PC that opens the terminal as its serial device.
//
// The receiver's memory is a file of plain bytes, its address space 0x00000 ... 0xFFFFF (1 MiB); the
// EEPROM block is addresses 0 ... 0x1FFF. An upload serves each block the PC asks for from it (so
// the PC receives bytes 0 ... 0x1FFF and 0xA0000 ... 0xFFFFF). A download fetches the download
// file's header, section table, section bodies (in pieces) and trailer, checks every checksum,
// restores each section and writes it at its address; the memory file is then replaced atomically.
//
// Every byte the PC sends is checked against the conversation; the first one that does not fit is a
// protocol violation (`EmulatorViolation`, naming what was expected where): a byte that does not
// come, a byte after the end of the exchange, line settings other than raw 8N1 without flow control
// at the PC's speed (checked at the PC's first answer), an upload request other than the next one
// in order (the EEPROM block, then the 96 flash blocks; a retry repeats the current one). Options model a
// troubled line: noise before the boot frame, one lost byte in the first flash block (which the
// PC's time-out and retry must recover), a receiver that stalls.
//
// Thread-safety: one emulator per thread; it owns its terminal.
#pragma once

#include "emulator/EmulatorLine.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv3 {

inline constexpr std::size_t kReceiverMemorySize = 0x100000;

// The PC broke the conversation, or what it sent does not check.
class EmulatorViolation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EmulatorOptions {
    enum class Mode { Upload, Download };
    enum class StallPoint { None, Boot, Data, Request };

    Mode mode = Mode::Upload;
    std::filesystem::path memory;
    unsigned paceBaud = 0;          // 0: unpaced
    long dropAt = -1;               // upload: byte of the first flash block's frame lost once (0: its STX)
    int garbage = 0;                // noise bytes before the boot frame
    std::chrono::milliseconds stall{0};
    StallPoint stallAt = StallPoint::None;
    long stallIndex = 0;            // data:N, request:N
    // The PC's time-out, to resynchronise after a stall; a byte the PC owes that has not come within
    // twice this time is a violation.
    std::chrono::milliseconds pcTimeout{10000};
    unsigned pcBaud = 0;             // the PC's line speed; 0: any of 115200, 57600, 38400, 19200, 9600
    std::uint16_t pieceSize = 4096;  // download: bytes asked for per request
    std::function<bool()> stopRequested;
    std::function<void()> onSent;  // called as each byte has been handed to the line (benchmarks)
};

// Parses "boot", "data:N" or "request:N"; throws std::invalid_argument.
void ParseStallPoint(const std::string& text, EmulatorOptions& options);

class ReceiverEmulator {
public:
    // Reads (upload) or prepares (download: 0xFF where the file does not exist) the memory and opens
    // the terminal. Throws std::runtime_error naming the file.
    explicit ReceiverEmulator(EmulatorOptions options);
    ~ReceiverEmulator();

    const std::string& DevicePath() const { return line_->DevicePath(); }

    // Waits for the PC and plays one whole conversation. Throws EmulatorViolation, EmulatorLineClosed
    // (the PC went away before the end), EmulatorStopped; std::runtime_error when the memory cannot be
    // written.
    void Run();

    // A summary of the exchange for the report ("served 97 blocks, 1 retry").
    const std::string& Summary() const { return summary_; }

private:
    struct Resync {};  // the PC began a fresh frame (its retry after a time-out)

    void RunUpload();
    void RunDownload();
    void BootFrame();
    void StallIf(EmulatorOptions::StallPoint point, long index);

    // One answer byte for a byte of the PC's frame.
    void Answer();
    // Receives one byte that must be `expected`; an unexpected STX is the PC's retry (upload).
    void Expect(std::uint8_t expected, const char* what);
    // Receives the byte the conversation expects now (`what`, for the message when none comes).
    std::uint8_t Receive(const char* what);
    [[noreturn]] void Violation(const std::string& what, const std::string& got);
    [[noreturn]] void Violation(const std::string& what, std::uint8_t got);
    // The PC's line settings, once it has answered.
    void CheckPcLine();
    // Keeps the line up until the PC lets go; anything it still sends is a violation.
    void EndOfExchange();

    // Upload: one block request after its STX; returns true for the closing frame.
    bool ServeRequest();
    void ServeBlock(std::uint32_t address, std::uint32_t size);

    // Download: fetches `size` bytes at `offset` of the file, in pieces.
    std::vector<std::uint8_t> Fetch(std::uint32_t offset, std::uint32_t size);
    void Request(std::uint32_t offset, std::uint16_t size, std::vector<std::uint8_t>& into);
    void ClosingRequest();

    EmulatorOptions options_;
    std::unique_ptr<EmulatorLine> line_;
    std::vector<std::uint8_t> memory_;
    std::string where_;  // what the conversation is at, for messages
    std::string summary_;
    bool uploadResync_ = false;
    bool dropped_ = false;
    bool flashServed_ = false;
    long dataBytes_ = 0;
    long requests_ = 0;
    long blocksServed_ = 0;  // upload: the next request expected is block number blocksServed_
    long chunks_ = 0;
    int retries_ = 0;
};

}  // namespace cv3
