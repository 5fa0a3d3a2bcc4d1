// The event thread and the hand-over: what reaches OnRxChar, and what happens around Close.
#include "support/PtyPair.h"
#include "support/RecordingMessageSink.h"

#include "serial/CommInt.h"
#include "toolkit/GuiLoop.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <mutex>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace cv3 {
namespace {

using namespace std::chrono_literals;
using Kind = RecordingMessageSink::Message::Kind;

// Opens a TComm on the slave side of a pseudo-terminal and plays the peer from the other side. In
// the first group an event is handed to the GUI thread, so a handler runs only while the test
// pumps the loop; the group derived from this fixture has handlers run on the event thread and
// waits without pumping. The sink collects the error boxes that would otherwise be shown. Each
// test ends by destroying the port and checking that its event thread is gone.
class CommEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        comm->SetDeviceName(pty.slavePath());
        comm->SetFlowControl(fcNone);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, which would take the sink away before the port.
        // Ending the port here stops its thread while the sink is still in place.
        comm.reset();
        EXPECT_TRUE(test::EventThreadsGone());
    }
    // Reads at most 128 bytes per event, as the transfer dialogs do.
    void CollectBytes() {
        // What does not fit in the buffer stays in the port and must bring another event, so a
        // burst arrives in pieces that are put together in received.
        comm->OnRxChar = [this](TCustomComm& sender, int count) {
            EXPECT_GT(count, 0);
            EXPECT_TRUE(Gui().IsGuiThread());
            ++events;
            char buffer[128];
            const int n = sender.Read(buffer, std::min(count, 128));
            received.append(buffer, static_cast<std::size_t>(n));
        };
    }

    test::PtyPair pty;
    std::unique_ptr<TComm> comm = std::make_unique<TComm>();
    RecordingMessageSink sink;
    ScopedMessageSink recording{sink};
    std::string received;
    int events = 0;
};

TEST_F(CommEventsTest, BytesArriveOnTheGuiThreadAndAddUp) {
    CollectBytes();
    comm->Open();
    pty.Send("x");
    ASSERT_TRUE(test::PumpUntil([&] { return received.size() == 1; }));
    std::string burst;
    // The cast wraps after 255, so 256 to 299 give 0 to 43 again. Every byte value is sent, among
    // them zero and the XON and XOFF characters, which must pass as data.
    for (int i = 0; i < 300; ++i) burst += static_cast<char>(i);
    pty.Send(burst);
    ASSERT_TRUE(test::PumpUntil([&] { return received.size() == 301; }));
    EXPECT_EQ(received, "x" + burst);
    // One event for the "x", then 128 + 128 + 44 bytes.
    EXPECT_GE(events, 4);  // 300 bytes take at least three reads of 128
    // Gives a surplus event time to show itself; the size must not grow.
    test::PumpFor(20ms);
    EXPECT_EQ(received.size(), 301u);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CommEventsTest, AnswersGoBackToThePeer) {
    comm->OnRxChar = [](TCustomComm& sender, int count) {
        char buffer[128];
        const int n = sender.Read(buffer, std::min(count, 128));
        // Each answer is the complement of its byte: 0x02 gives 0xFD, 0x06 gives 0xF9 and 0x03
        // gives 0xFC.
        for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(~buffer[i]);
        sender.Write(buffer, n);
    };
    comm->Open();
    std::string answers;
    for (char c : std::string("\x02\x06\x03")) {
        pty.Send(std::string(1, c));
        ASSERT_TRUE(test::PumpUntil([&] {
            answers += pty.Receive(0, 0ms);
            // The position of the byte plus one is the number of answers due so far: 0x06 is at
            // index 1, so two must be in before the next byte goes out.
            return answers.size() == std::string("\x02\x06\x03").find(c) + 1;
        }));
    }
    EXPECT_EQ(answers, std::string("\xFD\xF9\xFC"));
}

TEST_F(CommEventsTest, CloseInsideOnRxCharReturnsAndNoHandlerFollows) {
    comm->OnRxChar = [this](TCustomComm& sender, int) {
        ++events;
        sender.Close();  // must not wait for the thread that waits for this handler
        EXPECT_FALSE(sender.Enabled());
    };
    comm->Open();
    pty.Send("abc");
    ASSERT_TRUE(test::PumpUntil([&] { return events == 1; }));
    // Bytes that come after the close must not reach the handler, even though the loop is pumped.
    pty.Send("def");
    test::PumpFor(50ms);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(test::EventThreadsGone());
}

TEST_F(CommEventsTest, DestroyingThePortInsideItsHandlerIsSafe) {
    comm->OnRxChar = [this](TCustomComm&, int) {
        // Counted before the reset, because the handler is stored in the port and may be destroyed
        // with it. Nothing it captured may be used after that.
        ++events;
        comm.reset();
    };
    comm->Open();
    pty.Send("abc");
    ASSERT_TRUE(test::PumpUntil([&] { return events == 1; }));
    EXPECT_EQ(comm, nullptr);
}

TEST_F(CommEventsTest, AHandoverQueuedBeforeCloseOrDestructionIsDropped) {
    // Two ways to end a port, each run against an event that is already waiting in the GUI loop.
    const std::pair<const char*, std::function<void()>> ends[] = {
        {"Close", [&] { comm->Close(); }},
        {"destructor", [&] { comm.reset(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        events = 0;
        // Each round needs a port of its own, and with it the device name and handler set again.
        comm = std::make_unique<TComm>();
        comm->SetDeviceName(pty.slavePath());
        CollectBytes();
        comm->Open();
        pty.Send("abc");
        std::this_thread::sleep_for(50ms);  // the event thread has handed the event over; nobody pumps
        end();
        // Pumping now would run the queued event if it had survived, and after the destructor it
        // would reach a port that no longer exists.
        test::PumpFor(50ms);
        EXPECT_EQ(events, 0);
        EXPECT_TRUE(test::EventThreadsGone());
    }
}

TEST_F(CommEventsTest, AHandlerErrorIsShownAndTheThreadGoesOn) {
    comm->OnRxChar = [this](TCustomComm& sender, int count) {
        char buffer[128];
        received.append(buffer, static_cast<std::size_t>(sender.Read(buffer, std::min(count, 128))));
        // Thrown only for the first event and after the read, so "a" is already consumed and the
        // second event brings just "b".
        if (++events == 1) throw std::runtime_error("handler failed");
    };
    comm->Open();
    pty.Send("a");
    ASSERT_TRUE(test::PumpUntil([&] { return events == 1; }));
    pty.Send("b");
    ASSERT_TRUE(test::PumpUntil([&] { return events == 2; }));
    EXPECT_EQ(received, "ab");
    EXPECT_EQ(sink.Texts(Kind::Error), std::vector<std::string>{"handler failed"});
}

TEST_F(CommEventsTest, APeerThatHangsUpIsReportedOnceWithoutBusyWaiting) {
    CollectBytes();
    comm->Open();
    pty.HangUp();
    ASSERT_TRUE(test::PumpUntil([&] { return !sink.messages.empty(); }));
    timespec cpu0{}, cpu1{};
    // Process time counts all threads, so an event thread that kept polling the dead line would
    // use up to 200 ms during the sleep. A waiting one uses next to nothing.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    std::this_thread::sleep_for(200ms);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    // The nanosecond part may be negative: one second more and 900,000,000 ns less gives 1000 -
    // 900 = 100 ms.
    const double cpuMs = (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 50.0);
    // A second report would still be queued for the GUI thread, so the loop is pumped before the
    // messages are counted.
    test::PumpFor(20ms);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, Kind::Error);
    EXPECT_EQ(sink.messages[0].text, "The serial device " + pty.slavePath() + " has gone away (Error: 5) ");
    EXPECT_EQ(events, 0);
}

TEST_F(CommEventsTest, AnOwnerThatWatchesForTheDeviceGoingAwayIsToldOnceInstead) {
    CollectBytes();
    std::vector<std::string> gone;
    // With this handler set the report goes to the owner and no error box appears. Closing the
    // port from inside it must work as it does from OnRxChar.
    comm->OnDeviceGone = [&](TCustomComm& sender, const ECommError& error) {
        gone.push_back(error.what());
        EXPECT_EQ(error.ErrorCode, EIO);
        sender.Close();  // as a transfer does when it ends
    };
    comm->Open();
    pty.Send("a");
    ASSERT_TRUE(test::PumpUntil([&] { return received == "a"; }));
    pty.HangUp();
    ASSERT_TRUE(test::PumpUntil([&] { return !gone.empty(); }));
    EXPECT_TRUE(test::EventThreadsGone());
    EXPECT_EQ(gone, std::vector<std::string>{"The serial device " + pty.slavePath() + " has gone away (Error: 5) "});
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_FALSE(comm->Enabled());
}


// With EventThread delivery the handlers run where the byte arrives: on the event thread, under the
// port's event lock, with no hand-over to the GUI thread.
class CommEventThreadDelivery : public CommEventsTest {
protected:
    void SetUp() override {
        CommEventsTest::SetUp();
        // Has to come before Open, since an open port refuses the change.
        comm->SetDelivery(TCommDelivery::EventThread);
    }
    // Waits (without pumping the GUI loop) until `done` holds, at most `limit`.
    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Atomic because handlers count on the event thread while the test thread reads.
    std::atomic<int> idles{0};
    std::atomic<int> calls{0};
};

TEST_F(CommEventThreadDelivery, HandlersAnswerOnTheEventThreadWhileTheGuiThreadWaits) {
    std::atomic<bool> onGuiThread{false}, lockFree{false};
    comm->OnRxChar = [&](TCustomComm& sender, int count) {
        onGuiThread = Gui().IsGuiThread();
        // The event lock is held (by this thread: it is recursive); another thread would wait.
        lockFree = std::async(std::launch::async, [&] {
                       // The result is fetched before the handler goes on, so the attempt falls
                       // while the event thread still holds the lock. A lock that was gained is
                       // given back at once.
                       const bool got = sender.EventLock().try_lock();
                       if (got) sender.EventLock().unlock();
                       return got;
                   }).get();
        char buffer[128];
        const int n = sender.Read(buffer, std::min(count, 128));
        for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(~buffer[i]);
        sender.Write(buffer, n);
    };
    comm->Open();
    // Nothing pumps the GUI loop here.
    pty.Send(std::string("\x02\x06\x03"));
    // The handler sets both flags before it writes, so once the answer is here they can be
    // checked.
    EXPECT_EQ(pty.Receive(3), std::string("\xFD\xF9\xFC"));
    EXPECT_FALSE(onGuiThread);
    EXPECT_FALSE(lockFree);
    EXPECT_THROW(comm->SetDelivery(TCommDelivery::GuiThread), ECommError);  // not while open
}

TEST_F(CommEventThreadDelivery, TheWaitLimitBringsOnIdleAndRewaitAsksForItAgain) {
    std::atomic<bool> limited{false};
    // Asked for the length of the next wait: 0ms makes it run out at once, while kWaitForever
    // leaves the thread waiting for an event.
    comm->WaitLimit = [&] { return limited ? 0ms : kWaitForever; };
    comm->OnIdle = [&](TCustomComm&) {
        ++idles;
        limited = false;  // one idle call per Rewait
    };
    comm->OnRxChar = [&](TCustomComm& sender, int count) {
        char buffer[128];
        calls += sender.Read(buffer, std::min(count, 128));
    };
    comm->Open();
    pty.Send("x");  // an event, not an idle wait
    ASSERT_TRUE(WaitFor([&] {
        // Handlers run under this lock, so seeing the count while holding it means that the
        // handler has finished.
        std::lock_guard lock(comm->EventLock());
        return calls == 1;
    }));
    EXPECT_EQ(idles.load(), 0);
    {
        // The limit changes and the thread is woken under one lock, so no handler can run between
        // the two steps. OnIdle then clears the flag, which makes the next wait unlimited again.
        std::lock_guard lock(comm->EventLock());
        limited = true;
        comm->Rewait();
    }
    ASSERT_TRUE(WaitFor([&] { return idles == 1; }));
    {
        std::lock_guard lock(comm->EventLock());
        comm->Rewait();  // an unlimited wait that is woken is reported as idle too
    }
    ASSERT_TRUE(WaitFor([&] { return idles == 2; }));
    // Time enough for a thread that went on idling to push the count past two.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(idles.load(), 2);  // no limit: no more idle calls
}

TEST_F(CommEventThreadDelivery, CloseFromTheHandlerOrTheGuiThreadEndsTheHandlers) {
    comm->OnRxChar = [&](TCustomComm& sender, int) {
        ++calls;
        sender.Close();
    };
    comm->Open();
    pty.Send("abc");
    ASSERT_TRUE(WaitFor([&] { return calls == 1; }));
    pty.Send("def");
    // The count rises before the handler calls Close, so the thread may still be on its way out at
    // this point. Once it has ended, the handler can be replaced below.
    EXPECT_TRUE(test::EventThreadsGone());
    EXPECT_EQ(calls.load(), 1);

    // From the GUI thread, while a handler runs: Close waits for it, and none follows.
    std::atomic<bool> inHandler{false}, release{false};
    comm->OnRxChar = [&](TCustomComm& sender, int count) {
        char buffer[128];
        sender.Read(buffer, std::min(count, 128));
        ++calls;
        inHandler = true;
        // Keeps the handler running until the releaser lets it go. The limit of WaitFor ends it
        // after five seconds at the latest, so a mistake cannot hang the test.
        WaitFor([&] { return release.load(); });
    };
    comm->Open();
    pty.Send("g");
    ASSERT_TRUE(WaitFor([&] { return inHandler.load(); }));
    // Needs a thread of its own, because this one is about to block in Close.
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        release = true;
    });
    comm->Close();
    // Had Close returned without waiting for the handler, the flag would most likely still be
    // false.
    EXPECT_TRUE(release);
    releaser.join();
    // The bytes sent while the port was closed ("def") may have come in the same event or one of
    // their own: what counts is that none follows Close.
    const int atClose = calls.load();
    pty.Send("h");
    EXPECT_TRUE(test::EventThreadsGone());
    EXPECT_EQ(calls.load(), atClose);
}

TEST_F(CommEventThreadDelivery, AHandlerErrorIsShownOnTheGuiThreadAndTheThreadGoesOn) {
    comm->OnRxChar = [this](TCustomComm& sender, int count) {
        char buffer[128];
        received.append(buffer, static_cast<std::size_t>(sender.Read(buffer, std::min(count, 128))));
        if (++calls == 1) throw std::runtime_error("handler failed");
    };
    comm->Open();
    pty.Send("a");
    // Pumps, unlike the wait for the second byte: the handler fails on the event thread, but its
    // message appears only when the GUI loop runs.
    ASSERT_TRUE(test::PumpUntil([&] { return !sink.messages.empty(); }));
    pty.Send("b");
    ASSERT_TRUE(WaitFor([&] { return calls == 2; }));
    // received is a plain string written by the handler under this lock, so it is read under the
    // same lock.
    std::lock_guard lock(comm->EventLock());
    EXPECT_EQ(received, "ab");
    EXPECT_EQ(sink.Texts(Kind::Error), std::vector<std::string>{"handler failed"});
}

}  // namespace
}  // namespace cv3
