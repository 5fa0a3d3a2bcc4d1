#include "toolkit/GuiLoop.h"

#include "toolkit/HeadlessLoop.h"
#include "toolkit/Messages.h"

#include <atomic>
#include <exception>

namespace cv3 {

namespace {

std::atomic<GuiLoop*> g_loop{nullptr};

GuiLoop& DefaultLoop() {
    // Never destroyed: an event thread that is still leaving when the process exits may touch it.
    static GuiLoop* loop = new HeadlessLoop();
    return *loop;
}

}  // namespace

GuiLoop& Gui() {
    GuiLoop* loop = g_loop.load(std::memory_order_acquire);
    return loop ? *loop : DefaultLoop();
}

GuiLoop* SetGuiLoop(GuiLoop* loop) { return g_loop.exchange(loop, std::memory_order_acq_rel); }

void RunShowingErrors(const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
        } catch (const std::exception& e) {
            Messages().ErrorBox(e.what());
        } catch (...) {
            Messages().ErrorBox("Unknown error");
        }
    } catch (...) {
        // A sink that fails while showing an error has nowhere left to report it.
    }
}

}  // namespace cv3
