// What the upload and download protocol machines share: the line and the view they act through,
// the received-characters handler's reading discipline, the progress bar's whole-percent updates and
// the one way a transfer ends (port closed once, dialog closed once, outcome recorded).
//
// Thread-safety: a machine is used by one thread at a time (the port's event thread, or the GUI
// thread for Cancel and the close box, under the port's event lock).
#pragma once

#include "transfer/TransferSeams.h"

#include <cstdint>
#include <string>

namespace cv3 {

class TransferProtocol {
public:
    virtual ~TransferProtocol() = default;
    TransferProtocol(const TransferProtocol&) = delete;
    TransferProtocol& operator=(const TransferProtocol&) = delete;

    // `OnRxChar` of the port: `Count` bytes have arrived. Takes at most 128 of them and hands each,
    // in order, to the conversation; bytes after the transfer has ended are left alone.
    virtual void Comm1RxChar(int Count);

    // Cancel (also Esc): closes the port and the dialog. Deletes no file.
    void BitBtn1Click();
    // The window's close box: the same as Cancel.
    void FormClose();

    // Ends a running transfer for a reason outside the conversation (the port failed, the receiver
    // fell silent): the port closes, `reason` is shown in the error box, the dialog closes.
    virtual void Abandon(const std::string& reason);

    const TransferOutcome& Outcome() const { return outcome_; }
    bool Ended() const { return outcome_.state != TransferOutcome::State::Running; }

    // What the PC is doing at the moment, for messages: "receiving flash block 12/98 at offset 57344".
    virtual std::string Activity() const = 0;

protected:
    TransferProtocol(TransferLine& line, TransferView& view) : line_(line), view_(view) {}

    // The conversation's entry for one received byte.
    virtual void PostReceiveData(std::uint8_t b) = 0;
    // Releases what the machine holds besides the port (timer, file); called once, when it ends.
    virtual void ReleaseResources() {}

    // Sends one byte from the one-byte transmit buffer (`g_UpLastTrans` of the upload, `g_LastTrans`
    // of the download), which keeps it for a repeat.
    void WriteComm(std::uint8_t byte);
    void WriteLastTrans() { line_.Write(&lastTrans_, 1); }

    // One byte of the receiver's boot frame, the same in both conversations: nothing is answered
    // before the first STX; from it on every byte is acknowledged, and the first ETX after a boot mark
    // completes the frame (the mark is cleared then). Returns true on completion; the caller sends STX.
    bool CheckBootFrame(std::uint8_t b, bool& ready, bool& atSeen);

    // Sets the progress bar; only a change of the whole percentage reaches the view, values above
    // 100 are ignored as the bar ignores them.
    void ShowProgress(std::int64_t percent);
    // Resets the bar's remembered value to its state at show.
    void ResetProgress() { progress_ = 0; }

    // Ends the transfer: releases the resources, closes the port, shows `message` in the error box
    // when `showError`, closes the dialog. Later calls do nothing.
    void End(TransferOutcome::State state, std::string message, bool showError);

    TransferLine& line_;
    TransferView& view_;

private:
    TransferOutcome outcome_;
    std::int64_t progress_ = 0;
    std::uint8_t lastTrans_ = 0;
};

}  // namespace cv3
