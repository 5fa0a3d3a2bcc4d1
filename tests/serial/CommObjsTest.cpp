/*
 * Checks the event and the critical section, first on one thread and then across two. A set event
 * must stay set through repeated waits until it is reset, and a section entered twice must keep
 * another thread out until both entries are undone.
 */
#include "serial/CommObjs.h"

#include <gtest/gtest.h>

#include <thread>

namespace cv3 {
namespace {

using namespace std::chrono_literals;

TEST(CommObjs, ASimpleEventStartsClearAndStaysSetUntilReset) {
    TSimpleEvent event;
    EXPECT_EQ(event.WaitFor(0ms), wrTimeout);
    EXPECT_EQ(event.WaitFor(10ms), wrTimeout);
    event.SetEvent();
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(0ms), wrSignaled);
    EXPECT_EQ(event.WaitFor(-1ms), wrSignaled);  // manual reset: still set
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(0ms), wrTimeout);
    event.ResetEvent();  // resetting a clear event changes nothing
    EXPECT_EQ(event.WaitFor(0ms), wrTimeout);
    EXPECT_GE(event.Handle(), 0);
    EXPECT_EQ(event.Error(), 0);
}

TEST(CommObjs, AWaitEndsWhenAnotherThreadSetsTheEvent) {
    TSimpleEvent event;
    std::thread setter([&] { event.SetEvent(); });
    EXPECT_EQ(event.WaitFor(5000ms), wrSignaled);
    setter.join();
}

TEST(CommObjs, TheCriticalSectionIsRecursiveAndExcludesOtherThreads) {
    TCriticalSection section;
    int shared = 0;
    section.Acquire();
    section.Enter();  // the owner may enter again
    std::thread other([&] {
        section.Enter();
        shared = 2;
        section.Leave();
    });
    // The other thread cannot write 2 yet: two entries are held and the Leave below undoes one, so
    // shared still reads 1 until Release.
    shared = 1;
    section.Leave();
    EXPECT_EQ(shared, 1);
    section.Release();
    other.join();
    EXPECT_EQ(shared, 2);
}

}  // namespace
}  // namespace cv3
