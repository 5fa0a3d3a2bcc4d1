/*
 * Drives the upload as a state machine moved on by received bytes and by time-outs. g_UpStep picks
 * the handler and g_UpInStep counts positions inside its frame, so while the PC sends a frame,
 * each received byte releases one more byte of it. Boot frame and announcement come first, then
 * block requests (steps 2 and 4) alternate with block data (steps 3 and 5), and step 6 sends the
 * closing frame. g_UpRemain falls only when a block is complete, and offsets, retries and the end
 * of the loop are worked out from it. FormShow must run before bytes are fed in, since it sizes
 * g_UpImage.
 */
#include "transfer/UploadProtocol.h"

#include "toolkit/AtomicFile.h"

#include <algorithm>
#include <exception>

namespace cv3 {

bool g_UpAtSeen = false;

namespace {

constexpr std::uint8_t kBlockRequest = 'B';
constexpr std::uint8_t kClosingFrame = 'C';
constexpr std::uint8_t kAnnouncement = 'D';

std::string BlockCounter(std::int32_t block) {
    return "[" + std::to_string(block) + "/" + std::to_string(kUploadBlockTotal) + "]";
}

}  // namespace

UploadProtocol::UploadProtocol(TransferLine& line, TransferView& view, TransferTimer& Timer1,
                               std::filesystem::path fileName)
    : TransferProtocol(line, view), Timer1_(Timer1), g_sFileName(std::move(fileName)) {}

void UploadProtocol::FormShow() {
    g_UpStep = 0;
    g_UpInStep = 0;
    g_UpReady = false;
    g_UpWritePos = 0;
    g_UpImage.assign(kUploadImageSize, 0);
    RetryCnt_ = 0;
    g_nRetryStartPointer = 0;
    ResetProgress();
    view_.SetLabel1("Waiting for Tovix Connection...");
}

void UploadProtocol::Comm1RxChar(int Count) {
    // Stopped while the bytes are handled, so the interval measures the silence after them; a new
    // arrival also withdraws the mark that would let the next tick end the upload.
    Timer1_.Stop();
    closingRetried_ = false;
    TransferProtocol::Comm1RxChar(Count);
    // After the closing frame the port is closed: no time-out may fire and resend anything.
    if (!Ended()) Timer1_.Start();
}

void UploadProtocol::Timer1Timer() {
    if (Ended()) return;
    if (closingRetried_) {
        // Every block has arrived and neither the closing frame nor its retry was answered: the
        // image is complete, only the receiver's last acknowledgement is missing.
        if (!writeError_.empty()) return End(TransferOutcome::State::Failed, writeError_, true);
        return EndUnacknowledged("the receiver did not answer the closing frame");
    }
    // A block interrupted halfway is fetched again from its start, because g_UpRemain has not
    // moved. With 389120 bytes left, the label says 12288 and writing resumes there. Before the
    // first block request (g_nRetryStartPointer 0) nothing is resent; only the sub-step returns to
    // 0.
    ++RetryCnt_;
    view_.SetLabel3("Serial Error : Retry [" + std::to_string(RetryCnt_) + "] at " +
                    std::to_string(kUploadImageSize - g_UpRemain));
    g_UpInStep = 0;
    g_UpWritePos = kUploadImageSize - g_UpRemain;
    // Outside the closing stage the timer stays stopped after the resend; Comm1RxChar starts it
    // again when bytes arrive.
    Timer1_.Stop();
    if (g_nRetryStartPointer == 1) {
        g_UpStep = 2;
        SendUploadBlockEEPROM(kACK);
    } else if (g_nRetryStartPointer == 2) {
        g_UpStep = 4;
        SendUploadBlock(kACK);
    }
    if (allReceived_) {
        // The closing frame's retry gets one more interval; see above.
        closingRetried_ = true;
        Timer1_.Start();
    }
}

void UploadProtocol::UploadData(std::uint8_t b) {
    switch (g_UpStep) {
        case 0: return CheckIRDBootup(b);
        case 1: return SendIRDRequest(b);
        case 2: return SendUploadBlockEEPROM(b);
        case 3: return ReceiveUploadBlockEEPROM(b);
        case 4: return SendUploadBlock(b);
        case 5: return ReceiveUploadBlock(b);
        case 6: return FinishUpLoad(b);
        default: return;
    }
}

void UploadProtocol::CheckIRDBootup(std::uint8_t b) {
    // FormShow leaves g_UpRemain alone, so it gets its starting value here; repeating this for
    // each boot byte changes nothing, as no block has been received yet.
    g_UpRemain = kUploadImageSize;
    if (b == kSTX) Timer1_.Start();
    if (!CheckBootFrame(b, g_UpReady, g_UpAtSeen)) return;
    g_UpInStep = 0;
    WriteComm(kSTX);
    g_UpStep = 1;
}

void UploadProtocol::SendIRDRequest(std::uint8_t) {
    ++g_UpInStep;
    switch (g_UpInStep) {
        case 1:
            WriteComm(kAnnouncement);
            view_.SetLabel1("Transferring STB action mode...");
            return;
        case 2:
        case 3:
        case 4:
        case 5:  // the image size, most significant byte first
            // The size 401408 is 0x00062000, so sub-steps 2 to 5 shift by 24, 16, 8 and 0 and send
            // 00, 06, 20 and 00.
            WriteComm(static_cast<std::uint8_t>(static_cast<std::uint32_t>(g_UpRemain) >> (8 * (5 - g_UpInStep))));
            return;
        case 6:
            WriteComm(kETX);
            g_UpInStep = 0;
            view_.SetLabel1("Transferring and Receiving STB EEPROM data...");
            view_.SetLabel2(BlockCounter(0));
            g_UpStep = 2;
            return;
        default:
            WriteLastTrans();
            return;
    }
}

void UploadProtocol::SendUploadBlockEEPROM(std::uint8_t b) {
    g_nRetryStartPointer = 1;
    if (g_UpRemain == 0) {
        g_UpStep = 6;
        return FinishUpLoad(b);
    }
    g_UpBlockSize = kUploadEepromSize;
    const std::int32_t offset = kUploadImageSize - g_UpRemain;
    g_UpWritePos = offset;
    SendBlockRequest(offset, 3);
}

void UploadProtocol::SendUploadBlock(std::uint8_t b) {
    // The closing frame is handed over before the sub-step counter moves, so it starts with STX.
    g_nRetryStartPointer = 2;
    if (g_UpRemain == 0) {
        g_UpStep = 6;
        return FinishUpLoad(b);
    }
    g_UpBlockSize = std::min(g_UpRemain, kUploadBlockSize);
    const std::int32_t offset = kUploadImageSize - g_UpRemain;
    g_UpWritePos = offset;
    // Image offsets count the EEPROM part, flash addresses do not: offset 8192 asks for 0xA0000,
    // and the last block, at offset 397312, for 0xFF000.
    SendBlockRequest(offset + kUploadFlashBase - kUploadEepromSize, 5);
}

// Sends one byte of the nine-byte request per call and switches to receiveStep after the last. The
// frame is rebuilt each time, which works because size and address stay the same until the block
// is complete. The EEPROM request is 02 42 03 20 00 00 00 00 03 in hex.
void UploadProtocol::SendBlockRequest(std::int32_t address, std::uint8_t receiveStep) {
    ++g_UpInStep;
    const std::uint8_t frame[] = {kSTX,
                                  kBlockRequest,
                                  kETX,
                                  static_cast<std::uint8_t>(g_UpBlockSize >> 8),
                                  static_cast<std::uint8_t>(g_UpBlockSize),
                                  static_cast<std::uint8_t>(address >> 16),
                                  static_cast<std::uint8_t>(address >> 8),
                                  static_cast<std::uint8_t>(address)};
    if (g_UpInStep >= 1 && g_UpInStep <= sizeof frame) return WriteComm(frame[g_UpInStep - 1]);
    if (g_UpInStep != sizeof frame + 1) return WriteLastTrans();
    WriteComm(kETX);
    g_UpInStep = 0;
    // The EEPROM block counts as block 0, and so does the first flash block.
    const std::int32_t shown = receiveStep == 3 ? address : address - kUploadFlashBase;
    view_.SetLabel2(BlockCounter(shown / kUploadBlockSize));
    g_UpStep = receiveStep;
}

bool UploadProtocol::ReceiveBlock(std::uint8_t b) {
    switch (g_UpInStep) {
        case 0:
            if (b != kSTX) return false;  // the receiver's answers before its frame begins
            g_UpInStep = 1;
            g_UpBlockCount = 0;
            WriteComm(kACK);
            return false;
        case 1:
            // Data is taken by count, so a value equal to STX or ETX is stored like any other;
            // leaving this sub-step when g_UpBlockCount reaches g_UpBlockSize keeps the index
            // within the block.
            g_UpImage[static_cast<std::size_t>(g_UpWritePos)] = static_cast<std::uint8_t>(~b);
            ++g_UpWritePos;
            ++g_UpBlockCount;
            if (g_UpBlockCount == g_UpBlockSize) g_UpInStep = 2;
            WriteComm(kACK);
            // The finished EEPROM block, for example, gives 8192 * 100 / 401408 = 2 percent.
            ShowProgress(static_cast<std::int64_t>(kUploadImageSize - (g_UpRemain - g_UpBlockCount)) * 100 /
                         kUploadImageSize);
            return false;
        case 2:
            if (b != kETX) {
                WriteComm(kACK);
                return false;
            }
            g_UpRemain -= g_UpBlockSize;
            g_UpInStep = 0;
            if (g_UpRemain == 0) WriteImage();
            WriteComm(kACK);
            return true;
        default:
            WriteLastTrans();
            return false;
    }
}

void UploadProtocol::ReceiveUploadBlockEEPROM(std::uint8_t b) {
    // Read before ReceiveBlock, which resets the sub-step when the block ends.
    const bool tail = g_UpInStep == 2;
    if (ReceiveBlock(b)) {
        g_UpStep = 4;
        // No further byte is awaited: the next request's STX goes out right after the ACK of the
        // block's ETX. The value passed here is not examined.
        SendUploadBlock(kACK);
    }
    if (tail) view_.SetLabel1("Transferring and Receiving STB Flash data...");
}

void UploadProtocol::ReceiveUploadBlock(std::uint8_t b) {
    if (ReceiveBlock(b)) {
        g_UpStep = 4;
        SendUploadBlock(kACK);
    }
}

// Like the requests, this sends one byte per received byte; the fourth call means something came
// back after the closing ETX, whatever its value.
void UploadProtocol::FinishUpLoad(std::uint8_t) {
    ++g_UpInStep;
    switch (g_UpInStep) {
        case 1: return WriteComm(kSTX);
        case 2: return WriteComm(kClosingFrame);
        case 3: return WriteComm(kETX);
        case 4:
            // The image was written when its last block arrived; this only closes.
            if (!writeError_.empty()) return End(TransferOutcome::State::Failed, writeError_, true);
            ShowProgress(100);
            return End(TransferOutcome::State::Completed, "", false);
        default: return WriteLastTrans();
    }
}

void UploadProtocol::Abandon(const std::string& reason) {
    // After a failed write imageWritten_ is false, so the upload then ends as failed with the
    // given reason. The Ended() check keeps a late call from showing a warning.
    if (imageWritten_ && !Ended()) return EndUnacknowledged(reason);
    TransferProtocol::Abandon(reason);
}

void UploadProtocol::EndUnacknowledged(const std::string& why) {
    const std::string warning = why + "; the image is complete";
    view_.Warning(warning);
    End(TransferOutcome::State::Completed, warning, false);
}

void UploadProtocol::WriteImage() {
    // Set even when writing fails, so the closing stage and its time-out run as usual; the
    // exception text waits in writeError_ for FinishUpLoad or Timer1Timer to report.
    allReceived_ = true;
    try {
        WriteFileAtomically(g_sFileName, g_UpImage);
        imageWritten_ = true;
        ShowProgress(100);
    } catch (const std::exception& e) {
        writeError_ = e.what();
    }
}

std::string UploadProtocol::Activity() const {
    const std::string offset = " at offset " + std::to_string(kUploadImageSize - g_UpRemain);
    // Counts flash blocks from 0: offset 12288 gives (12288 - 8192) / 4096 = 1, and the last block
    // is 95.
    const std::string flashBlock =
        "flash block " + std::to_string((kUploadImageSize - g_UpRemain - kUploadEepromSize) / kUploadBlockSize) +
        " of 96" + offset;
    const std::string received = " (" + std::to_string(g_UpBlockCount) + " of " + std::to_string(g_UpBlockSize) +
                                 " bytes received)";
    switch (g_UpStep) {
        case 0: return g_UpReady ? "receiving the receiver's boot frame" : "waiting for the receiver's boot frame";
        case 1: return "sending the transfer announcement";
        case 2: return "requesting the EEPROM block" + offset;
        case 3: return "receiving the EEPROM block" + offset + (g_UpInStep == 0 ? "" : received);
        case 4: return g_UpRemain == 0 ? "sending the closing frame" : "requesting " + flashBlock;
        case 5: return "receiving " + flashBlock + (g_UpInStep == 0 ? "" : received);
        default: return "sending the closing frame";
    }
}

}  // namespace cv3
