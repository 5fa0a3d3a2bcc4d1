// A transfer view that other threads may call: each call is recorded and posted to the GUI thread
// without waiting, and the GUI thread plays the calls back, in order, on the window's own view.
//
// The protocol machine runs on the serial port's event thread; its window only paints. The first
// call after a playback wakes the loop (`GuiLoop::Wake`), so one wake-up and one paint serve every
// call made meanwhile, however many bytes made them. Nothing is dropped or merged: the window sees
// exactly the calls the machine made (the progress bar at most once per whole per cent).
//
// Thread-safety: the TransferView calls from any thread; `Pending` from any thread; `PlayBack`
// and `Closed` on the GUI thread.
#pragma once

#include "toolkit/GuiLoop.h"
#include "transfer/TransferSeams.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace cv3 {

class PostedTransferView final : public TransferView {
public:
    // `loop` is woken for playback.
    explicit PostedTransferView(GuiLoop& loop) : loop_(loop) {}

    void SetLabel1(std::string_view text) override { Post(Kind::Label1, text); }
    void SetLabel2(std::string_view text) override { Post(Kind::Label2, text); }
    void SetLabel3(std::string_view text) override { Post(Kind::Label3, text); }
    void SetProgress(int percent) override { Post(Kind::Progress, {}, percent); }
    void ErrorBox(std::string_view text) override { Post(Kind::ErrorBox, text); }
    void Warning(std::string_view text) override { Post(Kind::Warning, text); }
    void Close() override { Post(Kind::Close, {}); }

    // Calls are waiting for playback.
    bool Pending() const { return pending_.load(std::memory_order_acquire); }
    // Plays back every call recorded so far on `view`. A playback started inside another (from an
    // error box's loop) does nothing, so the order holds.
    void PlayBack(TransferView& view);
    // Close has been played back.
    bool Closed() const { return closed_; }

private:
    enum class Kind { Label1, Label2, Label3, Progress, ErrorBox, Warning, Close };
    struct Call {
        Kind kind;
        std::string text;
        int percent;
    };
    void Post(Kind kind, std::string_view text, int percent = 0);

    GuiLoop& loop_;
    std::mutex mutex_;
    std::vector<Call> calls_;
    std::atomic<bool> pending_{false};
    bool playing_ = false;
    bool closed_ = false;
};

}  // namespace cv3
