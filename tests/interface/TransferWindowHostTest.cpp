// The transfer exports in a host that has a display: the child host shows the transfer window, and
// a failure shows the error box above it. Only once a person has pressed the box's button does the
// export return: 2, with the cause in CV3GetLastError(). A completion with a remark shows no box and
// ends by itself.
#include "support/TransferHostCases.h"
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <string>

namespace cv3::test {
namespace {

using namespace std::chrono_literals;

TEST(TransferExportsInAHostWithADisplay, EveryFailureShowsItsBoxAndIsReportedOnceTheBoxIsClosed) {
    TempDir dir;
    const TransferHostCases table(dir.path());
    XvfbServer server;  // DISPLAY names it meanwhile, for the child
    for (const TransferHostCase& c : table.Cases()) {
        SCOPED_TRACE(std::string(c.exportName) + ": " + c.name);
        const std::string caption = std::string(c.exportName) == "upload" ? "STB to PC" : "PC to STB";
        bool windowShown = false;
        bool boxPressed = false;
        const CommandResult r = table.Run(c, [&] {
            // A completion closes its window by itself, perhaps before anyone has looked.
            if (c.error.empty()) return;
            XClient x;
            windowShown = x.WaitForWindow(caption, 30s) != 0;
            const XWindow box = x.WaitForWindow("Error", 30s);
            if (box == 0) return;
            // The box holds the export: its window stays open until the box is closed.
            EXPECT_TRUE(x.HasWindow(caption));
            x.PressKey(box, "Return");
            boxPressed = true;
        });
        if (!c.error.empty()) {
            EXPECT_TRUE(windowShown);
            EXPECT_TRUE(boxPressed);
        }
        ExpectReported(c, r);
    }
}

}  // namespace
}  // namespace cv3::test
