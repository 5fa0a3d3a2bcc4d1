/*
 * Works out from environment variables how a progress line may be drawn, and makes the text that
 * clears such a line and the text of a time. An unset variable is read as an empty one, so the
 * comparisons need no null check.
 */
#include "TerminalStyle.h"

#include "toolkit/Rounding.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace cv3::cli {

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

TerminalStyle TerminalStyle::FromEnvironment() {
    const bool dumb = Environment("TERM") == "dumb";
    const std::string_view announced = Environment("COLORTERM");
    TerminalStyle style;
    style.erase = !dumb;
    style.colour = !dumb && Environment("NO_COLOR").empty() && (announced == "truecolor" || announced == "24bit");
    return style;
}

std::string TerminalStyle::ClearLine(std::size_t shown) const {
    if (erase) return "\r\033[K";
    return "\r" + std::string(shown, ' ') + "\r";
}

std::string Duration(double seconds) {
    // Rounded before it is split into minutes and seconds: 59.6 becomes 60 and prints as 1:00, not
    // 0:60.
    const long s = static_cast<long>(RoundHalfAway(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace cv3::cli
