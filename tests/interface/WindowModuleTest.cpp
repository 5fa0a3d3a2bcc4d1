// The window module is loaded only when a window may open: a headless host and cv3 without --gui map
// no FLTK or X11, and a missing or broken module leaves a clear word and the headless road.
#include "support/Cv3Process.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

namespace cv3::test {
namespace {

namespace fs = std::filesystem;

// A display is named, but no X server answers there: enough to make a process look for its windows.
class ScopedDeadDisplay {
public:
    ScopedDeadDisplay() { setenv("DISPLAY", ":31999", 1); }
    ~ScopedDeadDisplay() { unsetenv("DISPLAY"); }
};

// The window libraries in the memory of process `pid`.
std::string WindowLibrariesOf(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line, found;
    while (std::getline(maps, line))
        if (line.find("/libfltk") != std::string::npos || line.find("/libX11") != std::string::npos) found += line + "\n";
    return found;
}

TEST(WindowModule, AHostWithoutADisplayMapsNoWindowLibrary) {
    unsetenv("DISPLAY");
    const CommandResult host = Cv3Process(BuiltProgram{"cv3-test-host"}, {"maps", "about"}).Wait();
    EXPECT_EQ(host.exitCode, 0);
    EXPECT_EQ(host.out, "2\n");
    EXPECT_EQ(host.err, AboutText());
}

TEST(WindowModule, Cv3WithoutGuiMapsNoWindowLibraryEvenWithADisplayNamed) {
    TempDir dir;
    WriteBytes(dir.path() / "memory.bin", std::vector<std::uint8_t>(1 << 20, 0x5A));
    const ScopedDeadDisplay display;
    Cv3Process emulator({"emulate", "upload", "--memory", (dir.path() / "memory.bin").string()});
    ASSERT_FALSE(emulator.FirstLine().empty()) << emulator.Wait().err;
    EXPECT_EQ(WindowLibrariesOf(emulator.Pid()), "");
}

// A copy of the program in a directory of its own, with `module` as its window module (none when
// empty): the loader then finds no other.
struct ModuleCase {
    const char* name;
    std::string module;  // file copied to libcv3gui.so beside the program
    std::string reason;  // what the note and the error say
};

TEST(WindowModule, AMissingOrBrokenModuleIsNamedAndTheRoadStaysHeadless) {
    const fs::path bin(CV3_BIN_DIR);
    const ModuleCase cases[] = {
        {"missing", "", "the window module libcv3gui.so cannot be loaded: not in "},
        {"not a library", "garbage", "the window module libcv3gui.so cannot be loaded: "},
        {"no entry", (bin / "libzvrdll12.so").string(), "the window module libcv3gui.so has no Cv3WindowModule"},
    };
    const ScopedDeadDisplay display;
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* file : {"cv3", "cv3-test-host", "libCV3Dll.so"}) fs::copy_file(bin / file, dir.path() / file);
        if (c.module == "garbage")
            std::ofstream(dir.path() / "libcv3gui.so") << "not a shared object\n";
        else if (!c.module.empty())
            fs::copy_file(c.module, dir.path() / "libcv3gui.so");

        const CommandResult cv3 = RunProgram(dir.path() / "cv3", {"about", "--gui"});
        EXPECT_EQ(cv3.exitCode, 1);
        EXPECT_NE(cv3.err.find("cv3: error: --gui: " + c.reason), std::string::npos) << cv3.err;

        const CommandResult host = Cv3Process(BuiltProgram{(dir.path() / "cv3-test-host").string()}, {"about"}).Wait();
        EXPECT_EQ(host.exitCode, 0);
        EXPECT_EQ(host.out, "2\n");
        EXPECT_NE(host.err.find("CV3Dll: note: " + c.reason), std::string::npos) << host.err;
        EXPECT_NE(host.err.find(AboutText()), std::string::npos) << host.err;
    }
}

}  // namespace
}  // namespace cv3::test
