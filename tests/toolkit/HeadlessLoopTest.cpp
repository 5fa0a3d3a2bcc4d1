#include "support/LoopGuard.h"
#include "support/RecordingMessageSink.h"
#include "toolkit/HeadlessLoop.h"
#include "toolkit/Messages.h"
#include "toolkit/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace cv3 {
namespace {

using namespace std::chrono_literals;
using Kind = RecordingMessageSink::Message::Kind;

class HeadlessLoopTest : public ::testing::Test {
protected:
    HeadlessLoop loop;
    ScopedGuiLoop installed{loop};
    RecordingMessageSink sink;
    ScopedMessageSink recording{sink};
};

TEST_F(HeadlessLoopTest, SynchronizeRunsTheCallOnTheGuiThreadAndWaitsForIt) {
    std::atomic<bool> ran{false};
    bool onGuiThread = false;
    bool result = false;
    std::thread worker([&] {
        result = loop.Synchronize([&] {
            onGuiThread = loop.IsGuiThread();
            ran = true;
        });
        // Released only after the call returned.
        EXPECT_TRUE(ran);
    });
    loop.RunUntil([&] { return ran.load(); });
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(onGuiThread);
    bool direct = false;
    EXPECT_TRUE(loop.Synchronize([&] { direct = true; }));  // on the GUI thread: runs at once
    EXPECT_TRUE(direct);
}

TEST_F(HeadlessLoopTest, AnExceptionInAHandedOverCallIsShownOnceAndReleasesTheCaller) {
    std::atomic<int> finished{0};
    std::thread worker([&] {
        EXPECT_TRUE(loop.Synchronize([] { throw std::runtime_error("Write error (Error: 5) "); }));
        EXPECT_TRUE(loop.Synchronize([] { throw 42; }));
        ++finished;
        loop.Wake();
    });
    loop.RunUntil([&] { return finished.load() == 1; });
    worker.join();
    EXPECT_EQ(sink.Texts(Kind::Error), (std::vector<std::string>{"Write error (Error: 5) ", "Unknown error"}));
}

TEST_F(HeadlessLoopTest, AHandoverStoppedWhileQueuedIsDroppedAndReleasesTheCaller) {
    std::stop_source stop;
    std::atomic<bool> queued{false}, released{false};
    bool ran = false, result = true;
    std::thread worker([&] {
        queued = true;
        result = loop.Synchronize([&] { ran = true; }, stop.get_token());
        released = true;
        loop.Wake();
    });
    while (!queued) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);  // let the worker queue its call
    stop.request_stop();
    loop.RunUntil([&] { return released.load(); });
    worker.join();
    loop.ProcessMessages();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(result);
    // Once stopped, a hand-over is refused at once, on any thread.
    EXPECT_FALSE(loop.Synchronize([&] { ran = true; }, stop.get_token()));
    EXPECT_FALSE(ran);
}

TEST_F(HeadlessLoopTest, WakeMakesRunUntilCheckItsConditionAgain) {
    std::atomic<bool> flag{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(10ms);
        flag = true;
        loop.Wake();
    });
    loop.RunUntil([&] { return flag.load(); });
    worker.join();
}

TEST_F(HeadlessLoopTest, HandlersMayNestAModalLoop) {
    std::atomic<int> step{0};
    std::thread worker([&] {
        loop.Synchronize([&] {
            step = 1;
            loop.RunUntil([&] { return step.load() == 2; });
            step = 3;
        });
    });
    std::thread second([&] {
        while (step.load() != 1) std::this_thread::yield();
        loop.Synchronize([&] { step = 2; });
    });
    loop.RunUntil([&] { return step.load() == 3; });
    worker.join();
    second.join();
}

TEST_F(HeadlessLoopTest, ProcessMessagesRunsWhatIsPendingWithoutWaiting) {
    loop.ProcessMessages();  // nothing pending: returns at once
    std::atomic<bool> queued{false};
    int runs = 0;
    std::thread worker([&] {
        queued = true;
        loop.Synchronize([&] { ++runs; });
    });
    while (!queued) std::this_thread::yield();
    while (runs == 0) loop.ProcessMessages();
    worker.join();
    EXPECT_EQ(runs, 1);
}

TEST_F(HeadlessLoopTest, ASteadyTimerTicksInsideTheModalLoop) {
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 3) timer.SetEnabled(false);
    };
    timer.SetInterval(5);
    timer.SetEnabled(true);
    loop.RunUntil([&] { return !timer.Enabled(); });
    EXPECT_EQ(ticks, 3);
}

TEST_F(HeadlessLoopTest, AConditionThatATickMakesTrueEndsTheLoopAfterThatTick) {
    bool done = false;
    TTimer tick;
    tick.OnTimer = [&] {
        done = true;
        tick.SetEnabled(false);
    };
    tick.SetInterval(5);
    tick.SetEnabled(true);
    const test::LoopGuard guard(loop, std::chrono::seconds(3));
    loop.RunUntil([&] { return done || guard.Late(); });
    EXPECT_TRUE(done);
    EXPECT_FALSE(guard.Late());
}

class ManualTimerTest : public ::testing::Test {
protected:
    HeadlessLoop loop{HeadlessLoop::Clock::Manual};
    ScopedGuiLoop installed{loop};
    RecordingMessageSink sink;
    ScopedMessageSink recording{sink};
    TTimer timer;
    int ticks = 0;
    void SetUp() override {
        timer.OnTimer = [this] { ++ticks; };
        timer.SetInterval(10000);
    }
};

TEST_F(ManualTimerTest, TicksEveryIntervalWhileEnabled) {
    timer.SetEnabled(true);
    loop.AdvanceClock(9999ms);
    EXPECT_EQ(ticks, 0);
    loop.AdvanceClock(1ms);
    EXPECT_EQ(ticks, 1);
    loop.AdvanceClock(10000ms);
    EXPECT_EQ(ticks, 2);
    timer.SetEnabled(false);
    loop.AdvanceClock(20000ms);
    EXPECT_EQ(ticks, 2);
}

TEST_F(ManualTimerTest, EachStartCountsAFreshInterval) {
    struct Case {
        const char* name;
        void (*restart)(TTimer&);
    } cases[] = {
        {"disable and enable", [](TTimer& t) { t.SetEnabled(false); t.SetEnabled(true); }},
        {"Restart", [](TTimer& t) { t.Restart(); }},
        {"new interval", [](TTimer& t) { t.SetInterval(10001); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timer.SetInterval(10000);
        timer.SetEnabled(true);
        ticks = 0;
        loop.AdvanceClock(6000ms);
        c.restart(timer);
        loop.AdvanceClock(6000ms);  // 12000 ms after the first start
        EXPECT_EQ(ticks, 0);
        loop.AdvanceClock(4001ms);
        EXPECT_EQ(ticks, 1);
        timer.SetEnabled(false);
    }
}

TEST_F(ManualTimerTest, EnablingAnEnabledTimerKeepsItsInterval) {
    timer.SetEnabled(true);
    loop.AdvanceClock(6000ms);
    timer.SetEnabled(true);
    loop.AdvanceClock(4000ms);
    EXPECT_EQ(ticks, 1);
}

TEST_F(ManualTimerTest, ATickMayStopOrDestroyItsTimerAndAnExceptionIsShown) {
    auto own = std::make_unique<TTimer>();
    own->SetInterval(100);
    own->OnTimer = [&] { own.reset(); };
    own->SetEnabled(true);
    timer.OnTimer = [this] {
        ++ticks;
        throw std::runtime_error("boom");
    };
    timer.SetInterval(100);
    timer.SetEnabled(true);
    loop.AdvanceClock(100ms);
    EXPECT_EQ(own, nullptr);
    loop.AdvanceClock(100ms);
    EXPECT_EQ(ticks, 2);  // keeps running after the exception
    EXPECT_EQ(sink.Texts(Kind::Error), (std::vector<std::string>{"boom", "boom"}));
}

TEST_F(ManualTimerTest, ANonPositiveIntervalNeverTicks) {
    timer.SetInterval(0);
    timer.SetEnabled(true);
    loop.AdvanceClock(100000ms);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.Enabled());
    timer.SetInterval(50);
    loop.AdvanceClock(50ms);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace cv3
