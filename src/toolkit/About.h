// The about box's text, shared by the export and the command line.
#pragma once

namespace cv3 {

// "CV3 DLL".
inline constexpr const char* kAboutCaption = "CV3 DLL";

// The library's version, from the build.
const char* Version();

// Shows the about text. Without a window: "CV3 DLL" and the version on stderr. Returns 2, the modal
// result of the about box.
int ShowAbout();

}  // namespace cv3
