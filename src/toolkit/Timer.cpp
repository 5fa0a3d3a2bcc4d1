#include "toolkit/Timer.h"

#include "toolkit/GuiThreadCheck.h"

#include <chrono>

namespace cv3 {

TTimer::TTimer() : loop_(Gui()) {}

TTimer::~TTimer() { Stop(); }

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_)
        Start();
    else
        Stop();
}

void TTimer::SetInterval(int milliseconds) {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    if (enabled_) Restart();
}

void TTimer::Restart() {
    Stop();
    enabled_ = true;
    Start();
}

void TTimer::Start() {
    if (interval_ <= 0) return;
    ExpectGuiThread("TTimer::Start");
    // The tick reads OnTimer when it fires, so a handler assigned later is the one called.
    id_ = loop_.StartTimer(std::chrono::milliseconds(interval_), [this] {
        if (OnTimer) {
            auto handler = OnTimer;  // the handler may destroy this timer
            handler();
        }
    });
}

void TTimer::Stop() {
    if (id_ == 0) return;
    ExpectGuiThread("TTimer::Stop");
    loop_.StopTimer(id_);
    id_ = 0;
}

}  // namespace cv3
