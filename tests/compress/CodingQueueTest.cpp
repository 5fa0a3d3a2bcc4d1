/*
 * Drives CodingQueue with numbered blocks and checks what reaches the sink. A test puts a number
 * into the slot given by Current(), calls Submit() and ends with Finish(); the coder callback
 * turns the number into a value and the sink callback collects the values. The results are
 * compared with those of a one-slot queue that is given 0 threads. The same table of setups is
 * used to check the order, a failure in the coder or the sink, and a queue destroyed without
 * Finish().
 */
#include "compress/CodingQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv3::compress_detail {
namespace {

// Blocks numbered from 0 in slots; the coder makes a number of each (with more or less work, so
// that coder threads finish out of order), the sink collects them. A coder or sink failure can be
// planted at one block.
struct Blocks {
    explicit Blocks(std::size_t slots) : number(slots), coded(slots) {}
    std::vector<int> number;
    std::vector<std::uint64_t> coded;
    std::vector<std::uint64_t> written;
    std::vector<int> codingOrder;  // of a dependent queue, where coding is one after another
    int failCodingAt = -1;
    int failWritingAt = -1;

    // Touches only its own slot in number and coded, so coders working on different slots need no
    // lock. codingOrder is shared by all slots and is therefore filled only for a dependent queue.
    void Code(std::size_t slot, bool dependent) {
        const int n = number[slot];
        if (n == failCodingAt) throw std::runtime_error("coding " + std::to_string(n));
        if (dependent) codingOrder.push_back(n);
        std::uint64_t v = static_cast<std::uint64_t>(n);
        // Block 6 takes 120000 rounds and block 7 none, so with several threads block 7 can be
        // ready well before block 6.
        for (int i = 0; i < (n % 7) * 20000; ++i) v = v * 6364136223846793005u + 1442695040888963407u;
        coded[slot] = v;
    }
    // Throws before appending, so written ends with the block ahead of the failing one. It is
    // appended to without a lock and relies on sink calls that do not overlap.
    void Write(std::size_t slot) {
        if (number[slot] == failWritingAt) throw std::runtime_error("writing " + std::to_string(number[slot]));
        written.push_back(coded[slot]);
    }
};

struct QueueSetup {
    const char* name;
    bool independent;
    std::size_t slots;
    std::size_t threads;
};

// The edge rows are a dependent queue asked for more threads than it can use at once, a single
// slot that is reused for each block, and six threads for three slots.
const QueueSetup kQueueSetups[] = {
    {"dependent, calling thread", false, 4, 0},
    {"dependent, one thread", false, 4, 1},
    {"dependent, asked for three", false, 4, 3},
    {"independent, calling thread", true, 1, 0},
    {"independent, one thread", true, 2, 1},
    {"independent, four threads", true, 8, 4},
    {"independent, more threads than slots", true, 3, 6},
};

// Submits `count` blocks (the threads from block `threadsFrom` on) and finishes.
void SubmitAll(CodingQueue& queue, Blocks& blocks, const QueueSetup& setup, int count, int threadsFrom = 0) {
    for (int n = 0; n < count; ++n) {
        // With threadsFrom 37, blocks 0 to 36 are submitted before UseThreads is called, so the
        // change comes in the middle of a running queue.
        if (n == threadsFrom) queue.UseThreads(setup.threads);
        // Current() is asked again for each block, because Submit() can move on to another slot.
        blocks.number[queue.Current()] = n;
        queue.Submit();
    }
    queue.Finish();
}

// The values depend only on the block numbers, so this plain run serves as the reference for every
// setup.
std::vector<std::uint64_t> Expected(int count) {
    Blocks alone(1);
    CodingQueue queue(
        1, true, [&](std::size_t s) { alone.Code(s, false); }, [&](std::size_t s) { alone.Write(s); });
    SubmitAll(queue, alone, {"", true, 1, 0}, count);
    return alone.written;
}

TEST(CodingQueue, TheSinkGetsEveryBlockInItsOrder) {
    const std::vector<std::uint64_t> expected = Expected(100);
    for (const QueueSetup& setup : kQueueSetups) {
        for (const int threadsFrom : {0, 37}) {
            SCOPED_TRACE(std::string(setup.name) + ", threads from block " + std::to_string(threadsFrom));
            Blocks blocks(setup.slots);
            const bool dependent = !setup.independent;
            CodingQueue queue(
                setup.slots, setup.independent, [&](std::size_t s) { blocks.Code(s, dependent); },
                [&](std::size_t s) { blocks.Write(s); });
            SubmitAll(queue, blocks, setup, 100, threadsFrom);
            EXPECT_EQ(blocks.written, expected);
            if (dependent) {
                ASSERT_EQ(blocks.codingOrder.size(), 100u);
                // Coding must run from 0 to 99 even where three threads were asked for, not merely
                // deliver its results in that order.
                for (int n = 0; n < 100; ++n) EXPECT_EQ(blocks.codingOrder[static_cast<std::size_t>(n)], n);
            }
        }
    }
}

// Block 7 fails at once while earlier blocks may still be in work. Blocks 0 to 6 must reach the
// sink all the same, and nothing after them. The exception may come out of Submit() or Finish(),
// so the try covers both.
TEST(CodingQueue, AFailureReachesTheCallingThreadInTheBlocksPlace) {
    const std::vector<std::uint64_t> expected = Expected(7);
    for (const QueueSetup& setup : kQueueSetups) {
        for (const bool coding : {true, false}) {
            SCOPED_TRACE(std::string(setup.name) + (coding ? ", coding fails" : ", writing fails"));
            Blocks blocks(setup.slots);
            (coding ? blocks.failCodingAt : blocks.failWritingAt) = 7;
            std::string failure;
            {
                CodingQueue queue(
                    setup.slots, setup.independent, [&](std::size_t s) { blocks.Code(s, !setup.independent); },
                    [&](std::size_t s) { blocks.Write(s); });
                try {
                    SubmitAll(queue, blocks, setup, 40);
                } catch (const std::runtime_error& e) {
                    failure = e.what();
                }
            }
            // The queue has joined its threads: nothing reaches the sink any more.
            EXPECT_EQ(failure, (coding ? "coding 7" : "writing 7"));
            EXPECT_EQ(blocks.written, expected);
        }
    }
}

// Finish() is not called here, so the destructor alone has to end the threads. Twenty blocks are
// more than the largest setup has slots, so slots are reused before the queue goes.
TEST(CodingQueue, AQueueLeftWithBlocksOnTheirWayJoinsItsThreads) {
    for (const QueueSetup& setup : kQueueSetups) {
        SCOPED_TRACE(setup.name);
        // Freed right after the queue: a coder thread still running would use freed memory.
        auto blocks = std::make_unique<Blocks>(setup.slots);
        {
            CodingQueue queue(
                setup.slots, setup.independent, [&](std::size_t s) { blocks->Code(s, !setup.independent); },
                [&](std::size_t s) { blocks->Write(s); });
            queue.UseThreads(setup.threads);
            for (int n = 0; n < 20; ++n) {
                blocks->number[queue.Current()] = n;
                queue.Submit();
            }
        }
        // How many blocks got through before the queue was destroyed depends on timing, so only
        // the upper limit is checked.
        EXPECT_LE(blocks->written.size(), 20u);
        blocks.reset();
    }
}

}  // namespace
}  // namespace cv3::compress_detail
