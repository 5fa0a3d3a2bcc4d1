// Serial test support: a pseudo-terminal pair standing in for a serial line, and pumping the GUI
// loop with a time limit.
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <string>

namespace cv3::test {

// The port opens `slavePath()`; the test plays the peer on `master()`. A second descriptor of the
// slave stays open so that the terminal's settings can be read back and it never hangs up early.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int master() const { return master_; }
    termios SlaveSettings() const;
    speed_t SlaveSpeed() const;

    void Send(const std::string& bytes) const;
    // What arrives at the peer within `limit` (stops early once `expected` bytes are there).
    std::string Receive(std::size_t expected, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) const;
    // Closes the peer's end: the line hangs up.
    void HangUp();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Runs the GUI loop until `done()` or until `limit` passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// Runs the GUI loop for `span`.
void PumpFor(std::chrono::milliseconds span);

// Waits (pumping the loop) until every serial event thread has left; false after `limit`.
bool EventThreadsGone(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

}  // namespace cv3::test
