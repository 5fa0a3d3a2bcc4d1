#include "serial/CommObjs.h"

#include <gtest/gtest.h>

#include <thread>

namespace cv3 {
namespace {

TEST(CommObjs, ASimpleEventStartsClearAndStaysSetUntilReset) {
    TSimpleEvent event;
    EXPECT_EQ(event.WaitFor(0), wrTimeout);
    EXPECT_EQ(event.WaitFor(10), wrTimeout);
    event.SetEvent();
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(0), wrSignaled);
    EXPECT_EQ(event.WaitFor(-1), wrSignaled);  // manual reset: still set
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(0), wrTimeout);
    event.ResetEvent();  // resetting a clear event changes nothing
    EXPECT_EQ(event.WaitFor(0), wrTimeout);
    EXPECT_GE(event.Handle(), 0);
    EXPECT_EQ(event.Error(), 0);
}

TEST(CommObjs, AWaitEndsWhenAnotherThreadSetsTheEvent) {
    TSimpleEvent event;
    std::thread setter([&] { event.SetEvent(); });
    EXPECT_EQ(event.WaitFor(5000), wrSignaled);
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
    shared = 1;
    section.Leave();
    EXPECT_EQ(shared, 1);
    section.Release();
    other.join();
    EXPECT_EQ(shared, 2);
}

}  // namespace
}  // namespace cv3
