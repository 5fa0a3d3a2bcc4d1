/*
 * Sends a file to a receiver in the pieces it asks for, driven by the bytes received from it.
 * DownLoadData hands each byte to the handler for g_CurrentStep, and g_CurrentInStep is the
 * position inside that step. After the boot frame and the reply, the code alternates between
 * taking an eight-byte request and sending its data, until a closing request ends it.
 * StartDownloadtoIRD must run first, as it resets this state and takes the file size.
 */
#include "transfer/DownloadProtocol.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace cv3 {

bool g_DownAtSeen = false;

namespace {

constexpr std::uint8_t kReply = 'A';
constexpr std::uint8_t kClosingRequest = 'C';
constexpr std::uint8_t kErasedFlash = 0xFF;

}  // namespace

DownloadProtocol::DownloadProtocol(TransferLine& line, TransferView& view, TransferInFile& InFile)
    : TransferProtocol(line, view), InFile_(InFile) {}

void DownloadProtocol::StartDownloadtoIRD() {
    g_CurrentStep = 0;
    g_CurrentInStep = 0;
    g_Ready = false;
    g_FinishFlag = false;
    g_FileSize = InFile_.Size();
    ResetProgress();
    view_.SetLabel1("Waiting for Tovix Connection...");
}

void DownloadProtocol::DownLoadData(std::uint8_t b) {
    switch (g_CurrentStep) {
        case 0: return CheckIRDBootup(b);
        case 1: return SendIRDReply(b);
        case 2: return ReceiveDataReq(b);
        case 3: return TransData(b);
        case 4: return FinishDownload();
        default: return;
    }
}

void DownloadProtocol::CheckIRDBootup(std::uint8_t b) {
    if (!CheckBootFrame(b, g_Ready, g_DownAtSeen)) return;
    g_CurrentInStep = 0;
    WriteComm(kSTX);
    g_CurrentStep = 1;
}

// The value of the byte is ignored; its arrival is what lets the next byte go out. The first one
// brings kReply, the second kETX.
void DownloadProtocol::SendIRDReply(std::uint8_t) {
    ++g_CurrentInStep;
    switch (g_CurrentInStep) {
        case 1:
            WriteComm(kReply);
            view_.SetLabel1("Transferring and Receiving STB flash data...");
            return;
        case 2:
            WriteComm(kETX);
            g_CurrentInStep = 0;
            g_CurrentStep = 2;
            return;
        default: return WriteLastTrans();
    }
}

void DownloadProtocol::ReceiveDataReq(std::uint8_t b) {
    switch (g_CurrentInStep) {
        case 0:
            if (b != kSTX) return;  // waiting for a request: anything else gets no answer
            g_CurrentInStep = 1;
            return WriteComm(kACK);
        case 1:
            // Any command byte but "C" asks for data.
            if (b == kClosingRequest) g_FinishFlag = true;
            g_CurrentInStep = 2;
            return WriteComm(kACK);
        case 2:
            // High byte first: 0x01 then 0x80 gives 256 | 128 = 384. Assigning here clears the
            // previous request's size.
            g_RequestSize = b * 256;
            g_CurrentInStep = 3;
            WriteComm(kACK);
            // A closing request ends here, once its third byte is acknowledged; its low size byte
            // and offset are not waited for.
            if (g_FinishFlag) FinishDownload();
            return;
        case 3:
            g_RequestSize |= b;
            g_CurrentInStep = 4;
            return WriteComm(kACK);
        case 4:
            // Three bytes, high first: 0x01, 0x02, 0x03 give 65536 | 512 | 3 = 66051.
            g_RequestOffset = b * 65536;
            g_CurrentInStep = 5;
            return WriteComm(kACK);
        case 5:
            g_RequestOffset |= b * 256;
            g_CurrentInStep = 6;
            return WriteComm(kACK);
        case 6:
            g_RequestOffset |= b;
            g_CurrentInStep = 7;
            return WriteComm(kACK);
        case 7:
            g_CurrentInStep = 0;
            WriteComm(kACK);
            g_CurrentStep = 3;
            // Called with the same byte so that kSTX follows the kACK at once; the next received
            // byte then brings the first chunk.
            return TransData(b);
        default: return WriteLastTrans();
    }
}

void DownloadProtocol::TransData(std::uint8_t) {
    switch (g_CurrentInStep) {
        case 0:
            g_CurrentInStep = 1;
            return WriteComm(kSTX);
        case 1:
            g_CurrentInStep = 3;
            return SendChunk();
        case 3:
            // Each received byte releases one more chunk until the request is used up; the one
            // after the last chunk brings kETX.
            if (g_RequestSize != 0) {
                g_CurrentInStep = 3;
                return SendChunk();
            }
            g_CurrentInStep = 2;
            return WriteComm(kETX);
        case 2:
            // The receiver's answer to the ETX is not part of its next request.
            g_CurrentInStep = 0;
            g_CurrentStep = 2;
            return;
        default: return WriteLastTrans();
    }
}

void DownloadProtocol::FinishDownload() { End(TransferOutcome::State::Completed, "", false); }

void DownloadProtocol::SendChunk() {
    std::uint8_t chunk[kRxChunk];
    const std::size_t n = static_cast<std::size_t>(std::min(g_RequestSize, kRxChunk));
    std::size_t got = 0;
    try {
        got = InFile_.ReadAt(g_RequestOffset, chunk, n);
    } catch (const std::exception& e) {
        return End(TransferOutcome::State::Failed, e.what(), true);
    }
    if (got < n) {
        std::memset(chunk + got, kErasedFlash, n - got);
        if (!warnedPastEnd_) {
            warnedPastEnd_ = true;
            view_.Warning("the receiver asked for bytes beyond the end of " + InFile_.Name().string() + " (" +
                          std::to_string(g_FileSize) + " bytes); 0xFF (erased flash) was sent for them");
        }
    }
    // The offset has not moved yet, so the progress shows where this chunk starts: 512 of 2048
    // gives 25. An empty file would divide by zero.
    ShowProgress(g_FileSize == 0 ? 0 : g_RequestOffset * std::int64_t{100} / g_FileSize);
    view_.SetLabel2("[" + std::to_string(g_RequestOffset) + "/" + std::to_string(g_FileSize) + "]");
    // n counts the filled bytes too and never exceeds the size left, so the size reaches exactly 0
    // and the offset points at the next chunk.
    g_RequestSize -= static_cast<std::int32_t>(n);
    g_RequestOffset += static_cast<std::int32_t>(n);
    if (n > 0) line_.Write(chunk, n);
}

std::string DownloadProtocol::Activity() const {
    switch (g_CurrentStep) {
        case 0: return g_Ready ? "receiving the receiver's boot frame" : "waiting for the receiver's boot frame";
        case 1: return "sending the reply";
        case 2: return g_CurrentInStep == 0 ? "waiting for the receiver's next request" : "receiving a request";
        default:
            return "sending data at offset " + std::to_string(g_RequestOffset) + " (" + std::to_string(g_RequestSize) +
                   " bytes of the request left)";
    }
}

}  // namespace cv3
