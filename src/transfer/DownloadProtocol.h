// The download conversation (PC to receiver) of the download dialog `TfrmDownload`: after the
// receiver's boot frame and the PC's reply, the receiver asks for pieces of the file by offset and
// size, the PC sends each piece in chunks of at most 128 bytes, and the receiver ends with a closing
// request. The PC sends the file's bytes unchanged and does not interpret them.
//
// The machine follows the dialog's handlers one for one; there is no time-out. It acts only through
// the line and the view it is given, and reads the file it is given just before each chunk goes out.
//
// What the machine guarantees beyond the conversation itself: the caller opens the file read-only
// before the port and does not start the transfer when that fails (so the receiver is never sent
// bytes that are not the file's); a request reaching past the end of the file is served with 0xFF
// (erased flash) for the missing part, with one warning; a read error ends the download in the
// error box.
//
// Thread-safety: one thread at a time (TransferProtocol.h).
#pragma once

#include "transfer/TransferInFile.h"
#include "transfer/TransferProtocol.h"

#include <cstdint>
#include <string>

namespace cv3 {

// The boot mark seen in a boot frame that has not completed yet; library-wide like the upload's
// (see g_UpAtSeen).
extern bool g_DownAtSeen;

class DownloadProtocol final : public TransferProtocol {
public:
    // `InFile` stays open until the transfer ends; the machine closes it then.
    DownloadProtocol(TransferLine& line, TransferView& view, TransferInFile& InFile);

    // The protocol reset of `StartDownloadtoIRD`, after the port has been opened.
    void StartDownloadtoIRD();

    std::string Activity() const override;

private:
    void PostReceiveData(std::uint8_t b) override { DownLoadData(b); }
    void ReleaseResources() override { InFile_.Close(); }

    // The step handler that g_CurrentStep selects.
    void DownLoadData(std::uint8_t b);
    void CheckIRDBootup(std::uint8_t b);
    void SendIRDReply(std::uint8_t b);
    void ReceiveDataReq(std::uint8_t b);
    void TransData(std::uint8_t b);
    void FinishDownload();

    void SendChunk();

    TransferInFile& InFile_;
    std::uint8_t g_CurrentStep = 0;
    std::uint8_t g_CurrentInStep = 0;
    bool g_Ready = false;
    std::int32_t g_RequestSize = 0;
    std::int32_t g_RequestOffset = 0;
    bool g_FinishFlag = false;
    std::int64_t g_FileSize = 0;
    bool warnedPastEnd_ = false;
};

}  // namespace cv3
