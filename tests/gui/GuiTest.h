// The window tests' fixture: every test program in this room runs against its own Xvfb, with the
// process switched over to windows.
#pragma once

#include "gui/Windows.h"
#include "support/Xvfb.h"
#include "toolkit/GuiLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace cv3::test {

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gui::UseWindows("cv3")); }

    // Runs the loop until `done` or `timeout`; false on the time-out.
    static bool RunUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
        bool late = false;
        const auto timer = Gui().StartTimer(timeout, [&] { late = true; });
        Gui().RunUntil([&] { return late || done(); });
        Gui().StopTimer(timer);
        return !late;
    }
};

}  // namespace cv3::test
