// A debug-build check that a GUI-thread-only call (GuiLoop.h) runs on the GUI thread.
//
// Debug builds (NDEBUG not defined) abort with `call` named when another thread makes the call;
// other builds check nothing and cost nothing.
#pragma once

#include "toolkit/GuiLoop.h"

#include <cstdio>
#include <cstdlib>

namespace cv3 {

#ifdef NDEBUG
inline constexpr bool kGuiThreadChecked = false;
#else
inline constexpr bool kGuiThreadChecked = true;
#endif

inline void ExpectGuiThread(const char* call) {
    if (!kGuiThreadChecked || Gui().IsGuiThread()) return;
    std::fprintf(stderr, "%s called outside the GUI thread\n", call);
    std::abort();
}

}  // namespace cv3
