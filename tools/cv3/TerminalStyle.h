// How a progress line may be drawn on stderr, a terminal: with the erase-line sequence unless
// TERM=dumb, and in 24-bit colour only where the terminal announces it (COLORTERM truecolor or
// 24bit) and the user has not turned colour off (NO_COLOR set to anything but "", TERM=dumb).
#pragma once

#include <cstddef>
#include <string>

namespace cv3::cli {

struct TerminalStyle {
    bool erase = false;   // "\033[K" is understood
    bool colour = false;  // 24-bit colour escapes are understood and wanted

    // The style the environment asks for.
    static TerminalStyle FromEnvironment();

    // What puts the cursor back at the start of a line that has `shown` characters and clears it:
    // "\r\033[K", or in plain characters "\r", as many spaces, "\r".
    std::string ClearLine(std::size_t shown) const;
};

// "m:ss" for a time left or taken.
std::string Duration(double seconds);

}  // namespace cv3::cli
