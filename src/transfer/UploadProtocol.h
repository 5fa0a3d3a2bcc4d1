// The upload conversation (receiver to PC) of the upload dialog `TfrmUpLoad`: the PC fetches the
// receiver's EEPROM block (8192 bytes from address 0) and its flash service area (96 blocks of 4096
// bytes from 0xA0000), stores every byte complemented in one 401408-byte image and writes it to the
// output file.
//
// The machine follows the dialog's handlers one for one: `FormShow` resets it, `Comm1RxChar` feeds
// received bytes to the step handlers, `Timer1Timer` is the 10 s time-out with its retry. It acts
// only through the line, the view and the timer it is given.
//
// What the machine guarantees beyond the conversation itself:
// - the image file is written (atomically) as soon as the last block's ETX has arrived, before the
//   closing frame, so losing the receiver's answer to the closing frame does not lose the upload;
//   when the closing frame's retry goes unanswered as well, the upload ends complete, with a warning;
// - Cancel and the close box delete no file;
// - an image that cannot be written is reported in the error box and ends the upload as failed (the
//   closing frame is still sent).
//
// Thread-safety: one thread at a time (TransferProtocol.h).
#pragma once

#include "transfer/TransferProtocol.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cv3 {

inline constexpr std::int32_t kUploadImageSize = 401408;  // 8192 + 393216, also announced to the receiver
inline constexpr std::int32_t kUploadEepromSize = 8192;
inline constexpr std::int32_t kUploadBlockSize = 4096;
inline constexpr std::int32_t kUploadFlashBase = 0xA0000;
inline constexpr std::int32_t kUploadBlockTotal = 98;  // shown to the user: 401408 / 4096

// The boot mark seen in a boot frame that has not completed yet. It belongs to the library, not to one
// upload: a mark seen in an upload that was cancelled mid-frame still counts in the next one.
extern bool g_UpAtSeen;

class UploadProtocol final : public TransferProtocol {
public:
    // `g_sFileName` is the output file. Nothing is sent before bytes arrive.
    UploadProtocol(TransferLine& line, TransferView& view, TransferTimer& Timer1, std::filesystem::path g_sFileName);

    // The protocol reset of the dialog's show: the port has been opened by the caller.
    void FormShow();
    // Stops `Timer1`, hands up to 128 received bytes to the steps, starts `Timer1` afresh (not after the
    // upload has ended).
    void Comm1RxChar(int Count) override;
    // `Timer1` has run out: the retry.
    void Timer1Timer();
    // Once every block has arrived and the image is written, a line that fails (the receiver was
    // unplugged or went to boot during the closing frame) costs only its last acknowledgement: the
    // upload ends complete, with `reason` as a warning.
    void Abandon(const std::string& reason) override;

    std::string Activity() const override;
    bool ImageWritten() const { return imageWritten_; }
    int RetryCnt() const { return RetryCnt_; }
    const std::filesystem::path& FileName() const { return g_sFileName; }

private:
    void PostReceiveData(std::uint8_t b) override { UploadData(b); }
    void ReleaseResources() override { Timer1_.Stop(); }
    // Ends a complete upload whose closing frame went unanswered for `why`.
    void EndUnacknowledged(const std::string& why);

    // The dialog's own UploadData: the step handler that g_UpStep selects.
    void UploadData(std::uint8_t b);
    void CheckIRDBootup(std::uint8_t b);
    void SendIRDRequest(std::uint8_t b);
    void SendUploadBlockEEPROM(std::uint8_t b);
    void ReceiveUploadBlockEEPROM(std::uint8_t b);
    void SendUploadBlock(std::uint8_t b);
    void ReceiveUploadBlock(std::uint8_t b);
    void FinishUpLoad(std::uint8_t b);

    // The request frame of steps 2 and 4 (after the handler's first actions).
    void SendBlockRequest(std::int32_t address, std::uint8_t receiveStep);
    // The data frame of steps 3 and 5; returns true when the block's ETX ended it.
    bool ReceiveBlock(std::uint8_t b);
    void WriteImage();

    TransferTimer& Timer1_;
    std::filesystem::path g_sFileName;

    int RetryCnt_ = 0;
    int g_nRetryStartPointer = 0;  // 0 none yet, 1 the EEPROM block, 2 a flash block (or the closing frame)
    std::uint8_t g_UpStep = 0;
    std::uint8_t g_UpInStep = 0;
    bool g_UpReady = false;
    std::int32_t g_UpRemain = 0;
    std::int32_t g_UpBlockSize = 0;
    std::int32_t g_UpBlockCount = 0;
    std::int32_t g_UpWritePos = 0;
    std::vector<std::uint8_t> g_UpImage;

    bool allReceived_ = false;   // the last block's ETX has arrived
    bool imageWritten_ = false;  // ... and the image file was written
    std::string writeError_;
    bool closingRetried_ = false;  // the closing frame's retry has been sent and nothing has come since
};

}  // namespace cv3
