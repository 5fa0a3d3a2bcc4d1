/*
 * Checks calls handed to the GUI thread from other threads, and timers that run on its loop. The
 * test body is itself the GUI thread, so a handed-over call runs only while the body pumps the
 * loop. A worker therefore sets an atomic flag and then calls Wake, which makes the loop test its
 * condition again.
 */
#include "GuiTest.h"

#include "support/LoopGuard.h"
#include "support/RecordingMessageSink.h"
#include "toolkit/Messages.h"

#include <atomic>
#include <stdexcept>
#include <stop_token>
#include <thread>

namespace cv3::test {
namespace {

class FltkLoopTest : public GuiTest {};

TEST_F(FltkLoopTest, AHandedOverCallRunsOnTheGuiThreadWhileTheCallerWaits) {
    std::atomic<bool> ranOnGuiThread{false}, returned{false};
    int value = 0;
    std::thread other([&] {
        Gui().Synchronize([&] {
            ranOnGuiThread = Gui().IsGuiThread();
            value = 42;
        });
        // The caller sees what the call did.
        EXPECT_EQ(value, 42);
        // The flag comes before Wake; the other way round, the loop could wake, find it false and
        // go back to sleep.
        returned = true;
        Gui().Wake();
    });
    EXPECT_TRUE(RunUntil([&] { return returned.load(); }));
    // Joining before the loop has run would deadlock: the worker waits for a call that this thread
    // must execute.
    other.join();
    EXPECT_TRUE(ranOnGuiThread);
}

TEST_F(FltkLoopTest, AStoppedHandoverThatHasNotStartedIsDropped) {
    std::stop_source stop;
    std::atomic<bool> released{false};
    bool ran = false;
    // Starts as true, so the false checked below must come from Synchronize.
    bool result = true;
    // The GUI thread is busy (not pumping) while the other thread hands over and gives up.
    std::thread other([&] {
        result = Gui().Synchronize([&] { ran = true; }, stop.get_token());
        released = true;
    });
    // Gives the worker time to queue its call. If it is slower than that, it meets a stop already
    // requested, and the expected result is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
    other.join();
    EXPECT_TRUE(released);
    EXPECT_FALSE(result);
    // A call left in the queue would run here and set `ran`.
    Gui().ProcessMessages();
    EXPECT_FALSE(ran);
}

TEST_F(FltkLoopTest, AnExceptionInAHandlerIsShownAndTheLoopGoesOn) {
    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    std::atomic<bool> done{false};
    std::thread other([&] {
        // The exception does not cross to the waiting thread: Synchronize still returns true, and
        // the text goes to the sink.
        EXPECT_TRUE(Gui().Synchronize([] { throw std::runtime_error("port gone"); }));
        done = true;
        Gui().Wake();
    });
    EXPECT_TRUE(RunUntil([&] { return done.load(); }));
    other.join();
    EXPECT_EQ(sink.Texts(RecordingMessageSink::Message::Kind::Error), std::vector<std::string>{"port gone"});
}

TEST_F(FltkLoopTest, TimersTickUntilStoppedEvenFromTheirOwnTick) {
    int ticks = 0;
    // Declared first and captured by reference, because the handler needs the id that StartTimer
    // returns.
    GuiLoop::TimerId id = 0;
    id = Gui().StartTimer(std::chrono::milliseconds(10), [&] {
        if (++ticks == 3) Gui().StopTimer(id);
    });
    EXPECT_TRUE(RunUntil([&] { return ticks == 3; }));
    bool later = false;
    // 100 ms is ten periods of the stopped timer, enough for a surviving one to push `ticks` past
    // 3.
    const auto other = Gui().StartTimer(std::chrono::milliseconds(100), [&] { later = true; });
    EXPECT_TRUE(RunUntil([&] { return later; }));
    Gui().StopTimer(other);
    EXPECT_EQ(ticks, 3);
}

TEST_F(FltkLoopTest, AConditionThatATickMakesTrueEndsTheLoopAfterThatTick) {
    bool done = false;
    GuiLoop::TimerId id = 0;
    id = Gui().StartTimer(std::chrono::milliseconds(10), [&] {
        done = true;
        Gui().StopTimer(id);
    });
    const LoopGuard guard(Gui(), std::chrono::seconds(3));
    // No Wake is called, so the loop has to test its condition after the tick itself. The guard
    // bounds the wait at three seconds.
    Gui().RunUntil([&] { return done || guard.Late(); });
    EXPECT_TRUE(done);
    EXPECT_FALSE(guard.Late());
}

}  // namespace
}  // namespace cv3::test
