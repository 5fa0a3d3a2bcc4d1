// Inside a host the library shows real windows and boxes whenever the host has a display: the first
// export that runs switches the process over (the host's thread becomes the GUI thread), and without
// a display everything stays headless. Nothing is opened while the library is merely loaded.
#include "gui/Windows.h"
#include "interface/Boundary.h"

namespace {

const bool installed = [] {
    cv3::SetExportPrologue([] { cv3::gui::UseWindows("CV3Dll"); });
    return true;
}();

}  // namespace
