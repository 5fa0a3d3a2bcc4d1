// The boundary helper that every export runs through.
#include "interface/Boundary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace cv3 {
namespace {

// Each test runs a lambda through Guarded and then reads LastError, which holds the text of the
// latest failure on the calling thread and is emptied by a call that succeeds.
TEST(Boundary, ExceptionBecomesLastErrorAndFailureValue) {
    const int result = Guarded(-7, []() -> int { throw std::runtime_error("disk on fire"); });
    EXPECT_EQ(result, -7);
    EXPECT_EQ(LastError(), "disk on fire");
}

TEST(Boundary, NonStandardExceptionIsCaughtToo) {
    // An int has no what() to take a text from, so a fixed one is recorded.
    Guarded([] { throw 42; });
    EXPECT_EQ(LastError(), "unknown failure");
}

TEST(Boundary, SuccessClearsThePreviousError) {
    Guarded([] { throw std::runtime_error("first"); });
    Guarded([] {});
    EXPECT_EQ(LastError(), "");
}

TEST(Boundary, NullTextIsAFailureNamingTheArgument) {
    Guarded([] { RequireText(nullptr, "InName"); });
    EXPECT_EQ(LastError(), "InName is a null pointer");
}

TEST(Boundary, LastErrorIsPerThread) {
    Guarded([] { throw std::runtime_error("main thread"); });
    std::thread([] {
        // The new thread starts with no error although the main thread has just failed.
        EXPECT_EQ(LastError(), "");
        Guarded([] { throw std::runtime_error("other thread"); });
    }).join();
    EXPECT_EQ(LastError(), "main thread");
}

}  // namespace
}  // namespace cv3
