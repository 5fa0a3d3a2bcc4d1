/*
 * Queues view calls under a mutex and replays them in batches on another view, with pending_
 * telling whether a wake-up is already owed.
 */
#include "transfer/PostedTransferView.h"

#include "toolkit/ScopeExit.h"

namespace cv3 {

void PostedTransferView::Post(Kind kind, std::string_view text, int percent) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({kind, std::string(text), percent});
        // Changed under the same lock as the queue, so a call either joins the batch being taken
        // or causes a new wake-up.
        wake = !pending_.exchange(true, std::memory_order_acq_rel);
    }
    if (wake) loop_.Wake();
}

void PostedTransferView::PlayBack(TransferView& view) {
    if (playing_) return;
    playing_ = true;
    compress_detail::OnExit done{[this] { playing_ = false; }};
    std::vector<Call> calls;
    {
        std::lock_guard lock(mutex_);
        // Taking the batch out lets the view run without the lock, so posting threads never wait
        // for an open error box.
        calls.swap(calls_);
        pending_.store(false, std::memory_order_release);
    }
    for (const Call& call : calls) {
        switch (call.kind) {
            case Kind::Label1: view.SetLabel1(call.text); break;
            case Kind::Label2: view.SetLabel2(call.text); break;
            case Kind::Label3: view.SetLabel3(call.text); break;
            case Kind::Progress: view.SetProgress(call.percent); break;
            case Kind::ErrorBox: view.ErrorBox(call.text); break;
            case Kind::Warning: view.Warning(call.text); break;
            case Kind::Close:
                closed_ = true;
                view.Close();
                break;
        }
    }
}

}  // namespace cv3
