// The about box as a host and a person see it: through the shared library in a host, and through cv3.
#include "support/Cv3Process.h"
#include "support/TestSupport.h"
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace cv3::test {
namespace {

// DISPLAY for the life of the guard (unset when null); this program runs without one otherwise.
class ScopedDisplay {
public:
    explicit ScopedDisplay(const char* name) {
        if (name) setenv("DISPLAY", name, 1);
    }
    ~ScopedDisplay() { unsetenv("DISPLAY"); }
};

TEST(About, WithoutADisplayTheTextIsPrintedAndGuiFailsClearly) {
    EXPECT_EQ(RunCv3({"about"}).out, AboutText());

    // No display named, and one whose server does not answer (FLTK alone would end the process).
    for (const char* display : {static_cast<const char*>(nullptr), ":31999"}) {
        SCOPED_TRACE(display ? display : "unset");
        ScopedDisplay scoped(display);
        const CommandResult r = RunCv3({"about", "--gui"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("cv3: error: --gui: no display"), std::string::npos) << r.err;

        const CommandResult host = Cv3Process(BuiltProgram{"cv3-test-host"}, {"about"}).Wait();
        EXPECT_EQ(host.exitCode, 0);
        EXPECT_EQ(host.out, "2\n");
        EXPECT_EQ(host.err, AboutText());
    }
}

TEST(About, WithADisplayTheBoxOpensAtItsPlaceAndItsCloseBoxEndsIt) {
    struct Case {
        const char* name;
        BuiltProgram program;
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {"TAVAbout in a host", {"cv3-test-host"}, {"about"}, "2\n"},
        {"cv3 about --gui", {"cv3"}, {"about", "--gui"}, ""},
    };
    XvfbServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cv3Process child(c.program, c.args);
        XClient x;
        const XWindow box = x.WaitForWindow("CV3 DLL");
        ASSERT_NE(box, 0u);
        const XClient::Geometry g = x.GeometryOf(box);
        EXPECT_EQ(g.x, 498);
        EXPECT_EQ(g.y, 388);
        EXPECT_EQ(g.width, 155);
        EXPECT_EQ(g.height, 43);
        x.PressCloseBox(box);
        const CommandResult r = child.Wait();
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.out);
        // The text went into the box, not to stderr.
        EXPECT_EQ(r.err.find("CV3 DLL"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace cv3::test
