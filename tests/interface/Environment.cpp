// The exports show windows whenever a display is available, so this program runs them without one;
// the tests that want windows start their own X server and a child process to show them.
#include <cstdlib>

namespace {

const bool headless = [] {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}();

}  // namespace
