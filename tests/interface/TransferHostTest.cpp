// The transfer exports as a host program calls them: a child host that installs no message sink and
// has no display, its "Com1" a name in a directory of the test's own (never a real port). Every
// failure returns 2 with the cause in CV3GetLastError() and in bounded time.
#include "support/TransferHostCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace cv3::test {
namespace {

TEST(TransferExportsInAHost, EveryEndIsReportedAndNothingHangs) {
    // This program runs without a display (Environment.cpp), and so does its child.
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    TempDir dir;
    const TransferHostCases table(dir.path());
    for (const TransferHostCase& c : table.Cases()) {
        SCOPED_TRACE(std::string(c.exportName) + ": " + c.name);
        ExpectReported(c, table.Run(c));
    }
}

}  // namespace
}  // namespace cv3::test
