/*
 * Plays the receiver in one conversation with the PC, checking what the PC sends as it arrives.
 * Run sends the boot frame, then serves memory_ block by block (upload) or asks for the file and
 * restores it into memory_ (download), and finally waits for the PC to close. Upload steps consume
 * the STX of the PC's next frame before they return, so the following step begins by answering it.
 * A PC retry is thrown as Resync from deep inside a block and caught in RunUpload, which repeats
 * the block. where_ is kept current so that a violation can say where it happened.
 */
#include "emulator/ReceiverEmulator.h"

#include "encoder/Crc32.h"
#include "encoder/DownloadFile.h"
#include "encoder/TdfError.h"
#include "transfer/TransferSeams.h"
#include "transfer/UploadProtocol.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FileBytes.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace cv3 {

namespace {

// 'B' comes from the PC in an upload, 'R' goes to it in a download. 'C' is used both ways:
// received at the end of an upload, sent at the end of a download.
constexpr std::uint8_t kBlockRequest = 'B';
constexpr std::uint8_t kClosing = 'C';
constexpr std::uint8_t kAnnouncement = 'D';
constexpr std::uint8_t kReply = 'A';
constexpr std::uint8_t kDataRequest = 'R';
constexpr std::uint8_t kAnswer = kACK;  // what the receiver sends for each byte of a PC frame
constexpr std::uint8_t kNoise = 0x55;
constexpr std::chrono::milliseconds kLinger{2000};  // how long the line stays up for the PC to close it
constexpr std::uint32_t kMaxOffset = 0xFFFFFF;  // a request carries three offset bytes
// Counts the flash blocks only; the EEPROM block comes before them, so a whole upload is one block
// more.
constexpr long kUploadFlashBlocks = (kUploadImageSize - kUploadEepromSize) / kUploadBlockSize;

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Printable bytes also show their character: 0x42 becomes "0x42 'B'", while 0x02 stays "0x02".
std::string ByteText(std::uint8_t b) {
    char text[24];
    if (b >= 0x20 && b < 0x7F)
        std::snprintf(text, sizeof text, "0x%02X '%c'", b, b);
    else
        std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// Only a download may start without a memory file; an upload has nothing to serve without one. A
// returned memory has exactly kReceiverMemorySize bytes, which the address arithmetic in
// ServeBlock and RunDownload relies on.
std::vector<std::uint8_t> ReadMemory(const EmulatorOptions& o) {
    std::error_code ec;
    if (o.mode == EmulatorOptions::Mode::Download && !std::filesystem::exists(o.memory, ec))
        return std::vector<std::uint8_t>(kReceiverMemorySize, 0xFF);  // erased flash
    // One byte more than a memory is enough to tell a wrong file, whatever its size.
    std::vector<std::uint8_t> bytes = ReadFileStart(o.memory, kReceiverMemorySize + 1);
    if (bytes.size() != kReceiverMemorySize)
        throw std::runtime_error(o.memory.string() + " holds " + (bytes.size() > kReceiverMemorySize ? "more than " : "") +
                                 std::to_string(std::min(bytes.size(), kReceiverMemorySize)) +
                                 " bytes; a receiver's memory is " + std::to_string(kReceiverMemorySize));
    return bytes;
}

}  // namespace

// Changes options only once the text has been accepted. "data:12" sets Data and 12; "data:12x" is
// refused because only two of its three characters are used, and "data:-1" because the index is
// negative.
void ParseStallPoint(const std::string& text, EmulatorOptions& options) {
    if (text == "boot") {
        options.stallAt = EmulatorOptions::StallPoint::Boot;
        return;
    }
    const auto colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    // The missing colon has to be caught before colon + 1 is used below; without a colon, kind is
    // the whole text.
    if (colon == std::string::npos || (kind != "data" && kind != "request"))
        throw std::invalid_argument("stall point must be boot, data:N or request:N: " + text);
    const std::string number = text.substr(colon + 1);
    std::size_t used = 0;
    long index = -1;
    try {
        index = std::stol(number, &used);
    } catch (const std::exception&) {
    }
    if (number.empty() || used != number.size() || index < 0)
        throw std::invalid_argument("stall point needs a number from 0 on: " + text);
    options.stallAt = kind == "data" ? EmulatorOptions::StallPoint::Data : EmulatorOptions::StallPoint::Request;
    options.stallIndex = index;
}

// memory_ is read from options_, which is declared and so initialised first. The terminal is
// opened only in the body, so a wrong memory file is reported before any device exists.
ReceiverEmulator::ReceiverEmulator(EmulatorOptions options)
    : options_(std::move(options)), memory_(ReadMemory(options_)) {
    line_ = std::make_unique<EmulatorLine>(options_.paceBaud, options_.stopRequested, options_.onSent);
    // The PC answers every byte at once; only its own time-out and retry may keep it longer.
    line_->SetReceiveLimit(2 * options_.pcTimeout);
}

ReceiverEmulator::~ReceiverEmulator() = default;

// The order matters for a download: the memory file is replaced only after the PC has closed
// without sending anything more, so an exchange that throws leaves the old file as it was.
void ReceiverEmulator::Run() {
    where_ = "waiting for the PC";
    line_->WaitForPc();
    StallIf(EmulatorOptions::StallPoint::Boot, 0);
    where_ = "sending noise before the boot frame";
    for (int i = 0; i < options_.garbage; ++i) line_->Send(kNoise);
    BootFrame();
    if (options_.mode == EmulatorOptions::Mode::Upload)
        RunUpload();
    else
        RunDownload();
    EndOfExchange();
    if (options_.mode == EmulatorOptions::Mode::Download) WriteFileAtomically(options_.memory, memory_);
}

void ReceiverEmulator::EndOfExchange() {
    where_ = options_.mode == EmulatorOptions::Mode::Upload ? "the end, after the closing frame"
                                                            : "the end, after the closing request";
    // A receiver goes on to boot with the cable still in: the line stays up until the PC lets go.
    if (const auto stray = line_->Linger(kLinger)) Violation("nothing more", *stray);
}

// Collects each mismatch before throwing, so one message names them together, for instance
// "parity, 2 stop bits".
void ReceiverEmulator::CheckPcLine() {
    const EmulatorPcLine t = line_->PcSettings();
    std::string wrong;
    const auto check = [&](bool ok, const char* what) {
        if (!ok) wrong += (wrong.empty() ? "" : ", ") + std::string(what);
    };
    check(t.dataBits == 8, "not 8 data bits");
    check(!t.parity, "parity");
    check(!t.twoStopBits, "2 stop bits");
    check(!t.hardwareFlow, "hardware flow control");
    check(!t.softwareFlow, "software flow control");
    check(!t.lineEditing, "not raw (line editing, echo or signals)");
    check(!t.translates, "not raw (bytes translated)");
    // A speed that cannot be read comes back as 0, which fails the test against the fixed list as
    // well as the one against pcBaud.
    const unsigned speed = line_->PcSpeed();
    static constexpr unsigned kSpeeds[] = {115200, 57600, 38400, 19200, 9600};
    const bool speedOk = options_.pcBaud != 0 ? speed == options_.pcBaud
                                              : std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds);
    if (!speedOk) wrong += (wrong.empty() ? "" : ", ") + std::to_string(speed) + " bit/s";
    if (!wrong.empty())
        throw EmulatorViolation("protocol violation in the PC's line settings: expected raw 8N1 without flow control at " +
                                (options_.pcBaud != 0 ? std::to_string(options_.pcBaud) + " bit/s"
                                                      : std::string("115200, 57600, 38400, 19200 or 9600 bit/s")) +
                                ", got " + wrong);
}

// Sends STX, the boot mark and ETX, each waiting for its ACK. The last step takes the STX that
// opens the PC's next frame, which RunUpload and RunDownload acknowledge with their first Answer.
void ReceiverEmulator::BootFrame() {
    where_ = "the boot frame";
    line_->Send(kSTX);
    // The PC has set its line before it answers anything; settings that garble or hold back its
    // answer (an echo, line editing) are the fault to name, not what they made of the answer.
    const char* first = "ACK for the boot frame's STX";
    std::uint8_t answer = 0;
    try {
        answer = Receive(first);
    } catch (const EmulatorViolation&) {
        // Throws its own violation when the settings are wrong; when they are right, the original
        // one goes on to the caller.
        CheckPcLine();
        throw;
    }
    CheckPcLine();
    if (answer != kACK) Violation(first, answer);
    line_->Send(kBootMark);
    Expect(kACK, "ACK for the boot mark");
    line_->Send(kETX);
    Expect(kACK, "ACK for the boot frame's ETX");
    Expect(kSTX, "STX after the boot frame");
}

// Does nothing unless both the kind and the running index match. With a stall shorter than
// pcTimeout the conversation goes on where it stopped. In an upload after the boot, a stall of
// 12000 ms against a time-out of 10000 ms instead ends in Resync, as the PC has given up on the
// frame by then.
void ReceiverEmulator::StallIf(EmulatorOptions::StallPoint point, long index) {
    if (options_.stallAt != point || options_.stallIndex != index || options_.stall.count() == 0) return;
    // Cleared before the wait, since after a Resync the same index can come up again and would
    // stall a second time.
    options_.stallAt = EmulatorOptions::StallPoint::None;  // once
    line_->Stall(options_.stall);
    if (options_.mode == EmulatorOptions::Mode::Download || point == EmulatorOptions::StallPoint::Boot) return;
    if (options_.stall < options_.pcTimeout) return;
    // The PC has timed out meanwhile and begun a fresh request with STX: everything before that is
    // stale.
    const char* retry = "the PC's retry (STX) after the stall";
    // Reads on until an STX has nothing waiting behind it: an STX followed by further bytes
    // belongs to the stale part. The STX found is consumed, as the handler of Resync expects.
    std::uint8_t last = Receive(retry);
    while (last != kSTX || line_->Pending()) last = Receive(retry);
    throw Resync{};
}

void ReceiverEmulator::Answer() { line_->Send(kAnswer); }

// Only silence becomes a violation here; a closed line and a stop request pass through to the
// caller of Run unchanged.
std::uint8_t ReceiverEmulator::Receive(const char* what) {
    try {
        return line_->Receive();
    } catch (const EmulatorPcSilent& e) {
        Violation(what, std::string("nothing: ") + e.what());
    }
}

void ReceiverEmulator::Violation(const std::string& what, const std::string& got) {
    throw EmulatorViolation("protocol violation in " + where_ + ": expected " + what + ", got " + got);
}

void ReceiverEmulator::Violation(const std::string& what, std::uint8_t got) { Violation(what, ByteText(got)); }

void ReceiverEmulator::Expect(std::uint8_t expected, const char* what) {
    const std::uint8_t got = Receive(what);
    if (got == expected) return;
    // Tested after the match, so an STX that was asked for is never taken as a retry. Before
    // uploadResync_ is set, an unexpected STX is an ordinary violation.
    if (uploadResync_ && got == kSTX) throw Resync{};
    Violation(what, got);
}

// ---- upload -------------------------------------------------------------------------------------

void ReceiverEmulator::RunUpload() {
    // BootFrame has already taken the STX of the announcement, so the first Answer acknowledges
    // that one. From there on each Answer acknowledges the byte received before it.
    where_ = "the transfer announcement";
    std::uint32_t announced = 0;
    Answer();
    Expect(kAnnouncement, "the announcement \"D\"");
    for (int i = 0; i < 4; ++i) {
        Answer();
        // The size comes high byte first: 00 06 20 00 builds up to 0x62000.
        announced = (announced << 8) | Receive("a byte of the announced size");
    }
    Answer();
    Expect(kETX, "ETX after the announced size");
    if (announced != static_cast<std::uint32_t>(kUploadImageSize))
        throw EmulatorViolation("protocol violation in the transfer announcement: the PC announced " +
                                std::to_string(announced) + " bytes, the receiver sends " +
                                std::to_string(kUploadImageSize));
    // From here on the PC may start a request afresh, so Expect turns an unexpected STX into
    // Resync.
    uploadResync_ = true;
    // Tells whether the STX of the next request has already been read. Only the first round starts
    // without it, with the announcement's ETX still to be answered; a served block and a Resync
    // both leave it consumed, and waiting for another would hang the exchange.
    bool haveStx = false;
    for (;;) {
        try {
            if (!haveStx) {
                where_ = "the answer to the PC's ETX";
                Answer();
                Expect(kSTX, "STX of the next request");
            }
            haveStx = false;
            if (ServeRequest()) break;
            haveStx = true;  // sent at once after the ACK of the block's ETX
        } catch (const Resync&) {
            // blocksServed_ has not moved for the interrupted block, so the next ServeRequest
            // expects the same address and size again.
            ++retries_;
            haveStx = true;
        }
    }
    summary_ = "upload complete: " + std::to_string(requests_) + " blocks served, " + std::to_string(retries_) +
               (retries_ == 1 ? " retry" : " retries");
}

bool ReceiverEmulator::ServeRequest() {
    where_ = "request " + std::to_string(requests_);
    StallIf(EmulatorOptions::StallPoint::Request, requests_);
    // The EEPROM block, then the flash blocks in order, then the closing frame.
    const bool closingDue = blocksServed_ > kUploadFlashBlocks;
    // Block 0 is the EEPROM at address 0, block 1 starts at kUploadFlashBase and each later one
    // lies kUploadBlockSize further on; hence the minus one.
    const std::uint32_t wantedAddress =
        blocksServed_ == 0 ? 0 : static_cast<std::uint32_t>(kUploadFlashBase + (blocksServed_ - 1) * kUploadBlockSize);
    const std::uint32_t wantedSize = blocksServed_ == 0 ? kUploadEepromSize : kUploadBlockSize;
    const std::string wanted = closingDue ? "the closing frame \"C\""
                                          : "the request for " + std::to_string(wantedSize) + " bytes at " + Hex(wantedAddress);
    // Acknowledges the request's STX, which the caller has already consumed.
    Answer();
    const std::uint8_t command = Receive("\"B\" or \"C\"");
    // Receive does not look for retries as Expect does, so a fresh STX in place of the command is
    // handled here.
    if (command == kSTX) throw Resync{};
    if (command == kClosing && !closingDue) Violation(wanted, "the closing frame");
    if (command == kClosing) {
        where_ = "the closing frame";
        Answer();
        Expect(kETX, "ETX of the closing frame");
        Answer();  // the PC closes on this one
        return true;
    }
    if (command != kBlockRequest) Violation(closingDue ? "\"C\"" : "\"B\"", command);
    if (closingDue) Violation(wanted, "a block request");
    Answer();
    Expect(kETX, "ETX after \"B\"");
    // Two bytes of size, then three of address, high byte first: 10 00 0A 10 00 asks for 0x1000
    // bytes at 0xA1000. They are read with Receive, because a byte with the value of STX is plain
    // data here and must not count as a retry.
    std::uint32_t fields[5];
    for (auto& field : fields) {
        Answer();
        field = Receive("a byte of the block request");
    }
    Answer();
    Expect(kETX, "ETX at the end of the block request");
    const std::uint32_t size = fields[0] << 8 | fields[1];
    const std::uint32_t address = fields[2] << 16 | fields[3] << 8 | fields[4];
    // Checked before ServeBlock indexes memory_ with these values, so only the block that is due
    // can be read from it.
    if (size != wantedSize || address != wantedAddress)
        Violation(wanted, "the request for " + std::to_string(size) + " bytes at " + Hex(address));
    ++requests_;
    ServeBlock(address, size);
    // Moved on only after ServeBlock has returned; a Resync thrown inside it skips this line and
    // keeps the block due.
    ++blocksServed_;
    return false;
}

// Sends one block as STX, data and ETX, waiting for the PC's ACK after each byte. It returns only
// after the STX of the next request has arrived.
void ReceiverEmulator::ServeBlock(std::uint32_t address, std::uint32_t size) {
    where_ = "the block of " + std::to_string(size) + " bytes at " + Hex(address);
    // Has to be worked out before flashServed_ is set below. That flag limits the loss to the
    // first sending of the first flash block, so the retry goes through whole.
    const bool dropHere = !flashServed_ && address >= static_cast<std::uint32_t>(kUploadFlashBase) && !dropped_ &&
                          options_.dropAt >= 0;
    if (address >= static_cast<std::uint32_t>(kUploadFlashBase)) flashServed_ = true;
    // Frame byte k: 0 is STX, 1 ... size the data, size + 1 the ETX.
    const auto send = [&](long k, std::uint8_t byte) {
        if (dropHere && k == options_.dropAt) {
            // The lost byte gets no ACK, so the Expect that follows meets the PC's retry STX and
            // throws Resync. A dropAt of 0 loses the STX, 1 the first data byte, size + 1 the ETX;
            // a larger value matches no byte of the frame.
            dropped_ = true;
            line_->Lose();
        } else {
            line_->Send(byte);
        }
    };
    send(0, kSTX);
    Expect(kACK, "ACK for the data frame's STX");
    for (std::uint32_t i = 0; i < size; ++i) {
        // dataBytes_ runs on across blocks and retries, so data:N counts from the start of the
        // upload, not of the block.
        StallIf(EmulatorOptions::StallPoint::Data, dataBytes_);
        ++dataBytes_;
        send(i + 1, memory_[address + i]);
        Expect(kACK, "ACK for a data byte");
    }
    send(size + 1, kETX);
    Expect(kACK, "ACK for the data frame's ETX");
    Expect(kSTX, "STX of the next request after the ACK");
}

// ---- download -----------------------------------------------------------------------------------

void ReceiverEmulator::RunDownload() {
    // The STX of the reply was taken at the end of BootFrame; the first Answer acknowledges it.
    where_ = "the PC's reply";
    Answer();
    Expect(kReply, "the reply \"A\"");
    Answer();
    Expect(kETX, "ETX after the reply");
    Answer();  // the PC waits for a request and ignores this one

    // Keeps the fetched bytes in the order they came, as the CRC-32 below is taken over exactly
    // this sequence. Reordering or repeating a fetch would change the result.
    std::vector<std::uint8_t> received;
    const auto fetch = [&](std::uint32_t offset, std::uint32_t size) {
        std::vector<std::uint8_t> piece = Fetch(offset, size);
        received.insert(received.end(), piece.begin(), piece.end());
        return piece;
    };
    const auto damaged = [&](const std::string& what) {
        return EmulatorViolation("the download file received does not check: " + what);
    };
    try {
        // The header has to come first: it gives the size of the section table, and the table
        // gives where each body lies.
        const TdfHeader header = ParseTdfHeader(fetch(0, kTdfHeaderSize));
        const std::vector<TdfSection> sections =
            ParseTdfSectionTable(header, fetch(kTdfHeaderSize, static_cast<std::uint32_t>(header.TableSize())));
        for (const TdfSection& section : sections) {
            const std::vector<std::uint8_t> original = RestoreTdfSection(section, fetch(section.offset, section.storedSize));
            // Must precede the copy, which would otherwise write past the end of memory_.
            if (section.address + original.size() > kReceiverMemorySize)
                throw damaged("section at " + TdfAddressText(section.address) + " of " +
                              std::to_string(original.size()) + " bytes does not fit the receiver's memory");
            // This happens before the file's CRC-32 has been checked, but touches only the copy in
            // memory; a later failure throws before Run writes the file.
            std::copy(original.begin(), original.end(), memory_.begin() + section.address);
        }
        // Uses Fetch directly and not the fetch above, so that the stored checksum does not enter
        // the data it is compared with.
        const std::vector<std::uint8_t> trailer = Fetch(header.fileSize - kTdfTrailerSize, kTdfTrailerSize);
        // High byte first: 12 34 56 78 gives 0x12345678.
        const std::uint32_t stored = std::uint32_t{trailer[0]} << 24 | std::uint32_t{trailer[1]} << 16 |
                                     std::uint32_t{trailer[2]} << 8 | trailer[3];
        if (stored != Crc32(received)) throw damaged("the file's CRC-32 does not match its contents");
    } catch (const ETdfError& e) {
        // Turns a parsing or restoring error into a violation, so the caller sees one kind of
        // error for a file that does not check.
        throw damaged(e.what());
    }
    ClosingRequest();
    // The 4 added are the trailer's bytes, which received leaves out.
    summary_ = "download complete: " + std::to_string(requests_) + " requests, " + std::to_string(received.size() + 4) +
               " bytes received; " + options_.memory.string() + " updated";
}

// Splits the range into requests of at most pieceSize: 10000 bytes at 4096 a piece become 4096,
// 4096 and 1808. pieceSize has to be at least 1, since done advances by the size of each piece.
std::vector<std::uint8_t> ReceiverEmulator::Fetch(std::uint32_t offset, std::uint32_t size) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    for (std::uint32_t done = 0; done < size;) {
        const std::uint32_t n = std::min<std::uint32_t>(size - done, options_.pieceSize);
        // Request sends only the low three bytes of the offset, so a larger one would silently ask
        // for the wrong place: 0x1000000 would go out as 0.
        if (offset + done > kMaxOffset)
            throw EmulatorViolation("the download file is too large for the receiver: offset " +
                                    Hex(offset + done) + " cannot be asked for");
        Request(offset + done, static_cast<std::uint16_t>(n), bytes);
        done += n;
    }
    return bytes;
}

// Sends one data request and appends the PC's data to into. Size and offset go high byte first, so
// 4096 bytes at 0x012345 are sent as 10 00 01 23 45 between the command and the ETX.
void ReceiverEmulator::Request(std::uint32_t offset, std::uint16_t size, std::vector<std::uint8_t>& into) {
    where_ = "request " + std::to_string(requests_) + " (" + std::to_string(size) + " bytes at offset " +
             std::to_string(offset) + ")";
    StallIf(EmulatorOptions::StallPoint::Request, requests_);
    ++requests_;
    const std::uint8_t frame[] = {kSTX,
                                  kDataRequest,
                                  static_cast<std::uint8_t>(size >> 8),
                                  static_cast<std::uint8_t>(size),
                                  static_cast<std::uint8_t>(offset >> 16),
                                  static_cast<std::uint8_t>(offset >> 8),
                                  static_cast<std::uint8_t>(offset),
                                  kETX};
    for (const std::uint8_t b : frame) {
        // The next byte goes out only after the ACK for this one.
        line_->Send(b);
        Expect(kACK, "ACK for a byte of the request");
    }
    Expect(kSTX, "STX of the data after the request's ACK");
    for (std::uint32_t left = size; left > 0;) {
        // In a download the data index counts chunks across requests, not bytes: data:3 stalls
        // before the fourth chunk.
        StallIf(EmulatorOptions::StallPoint::Data, chunks_);
        ++chunks_;
        // One Answer releases one chunk: the first acknowledges the STX, each later one the chunk
        // before it, and the last chunk is acknowledged after the loop. For 2.5 chunks of data
        // that makes three answers in the loop, the final chunk being cut to what is left.
        Answer();
        const std::uint32_t n = std::min<std::uint32_t>(left, kRxChunk);
        for (std::uint32_t i = 0; i < n; ++i) into.push_back(Receive("a byte of the requested data"));
        left -= n;
    }
    Answer();
    Expect(kETX, "ETX after the requested data");
    Answer();  // "not part of the next request": the PC takes it and sends nothing
}

// Sends STX, 'C' and ETX with an ACK for each. The last ACK ends the exchange; Run then keeps the
// line up until the PC closes it.
void ReceiverEmulator::ClosingRequest() {
    where_ = "the closing request";
    for (const std::uint8_t b : {kSTX, kClosing, kETX}) {
        line_->Send(b);
        Expect(kACK, "ACK for a byte of the closing request");
    }
}

}  // namespace cv3
