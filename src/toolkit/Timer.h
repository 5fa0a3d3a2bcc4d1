// A timer component: `OnTimer` runs on the GUI thread every `Interval` milliseconds while `Enabled`.
//
// GUI thread only. Each start counts a fresh interval: enabling a stopped timer, changing the
// interval of a running one, or `Restart`. Disabling it stops it, and no tick follows, even one that
// was already due. It starts disabled with an interval of 1000 ms; an interval of 0 or below keeps
// it from ticking while it stays enabled. An exception escaping `OnTimer` is shown (GuiLoop.h) and
// the timer keeps running. It uses the loop that is installed when it is created.
#pragma once

#include "toolkit/GuiLoop.h"

#include <functional>

namespace cv3 {

class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    // Stops the timer if it runs and starts it again with a fresh interval.
    void Restart();

    std::function<void()> OnTimer;

private:
    void Start();
    void Stop();

    GuiLoop& loop_;
    bool enabled_ = false;
    int interval_ = 1000;
    GuiLoop::TimerId id_ = 0;
};

}  // namespace cv3
