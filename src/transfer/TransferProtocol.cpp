/*
 * Runs the parts both conversations share. Received bytes go one by one from the line to
 * PostReceiveData, and single-byte answers leave through WriteComm. Cancel, the close box and
 * Abandon all go through End, which acts only while the transfer is running.
 */
#include "transfer/TransferProtocol.h"

#include <algorithm>

namespace cv3 {

void TransferProtocol::Comm1RxChar(int Count) {
    std::uint8_t buffer[kRxChunk];
    const std::size_t wanted = static_cast<std::size_t>(std::clamp(Count, 0, kRxChunk));
    const std::size_t got = Ended() ? 0 : line_.Read(buffer, wanted);
    // A byte may end the transfer and close the port, so Ended() is asked before each one; the
    // rest of the chunk is dropped.
    for (std::size_t i = 0; i < got && !Ended(); ++i) PostReceiveData(buffer[i]);
}

void TransferProtocol::BitBtn1Click() { End(TransferOutcome::State::Cancelled, "cancelled", false); }

void TransferProtocol::FormClose() {
    End(TransferOutcome::State::Cancelled, "the transfer window was closed", false);
}

void TransferProtocol::Abandon(const std::string& reason) { End(TransferOutcome::State::Failed, reason, true); }

void TransferProtocol::WriteComm(std::uint8_t byte) {
    lastTrans_ = byte;
    line_.Write(&lastTrans_, 1);
}

bool TransferProtocol::CheckBootFrame(std::uint8_t b, bool& ready, bool& atSeen) {
    if (b == kSTX) {
        ready = true;
        view_.SetLabel1("Tovix STB Connection...");
    }
    if (!ready) return false;
    WriteComm(kACK);
    if (b == kBootMark) atSeen = true;
    // ETX counts only after a mark: STX, '@', ETX completes the frame, while STX, ETX is
    // acknowledged and the wait goes on.
    if (b != kETX || !atSeen) return false;
    atSeen = false;
    return true;
}

void TransferProtocol::ShowProgress(std::int64_t percent) {
    if (percent < 0 || percent > 100 || percent == progress_) return;
    progress_ = percent;
    view_.SetProgress(static_cast<int>(percent));
}

void TransferProtocol::End(TransferOutcome::State state, std::string message, bool showError) {
    if (Ended()) return;
    // The outcome is set before anything is released or shown, so a second End arriving while the
    // error box blocks returns at once.
    outcome_ = {state, std::move(message)};
    ReleaseResources();
    line_.Close();
    if (showError) view_.ErrorBox(outcome_.message);
    view_.Close();
}

}  // namespace cv3
