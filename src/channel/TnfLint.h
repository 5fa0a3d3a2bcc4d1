// Checking a TNF channel list for what the tolerant reader lets through: a file cut short, line ends
// it does not take, indexes that point past their tables, duplicate services, names the receiver
// cuts and services it has no room for.
//
// A fault loses data or means the file is not what it seems (the reader would take it, but the
// receiver would get less, or something else); a warning is a change the receiver makes by design or
// a value the reader tolerates. Commands that build images refuse a list with a fault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

struct TnfFinding {
    enum class Severity { Warning, Fault };
    Severity severity = Severity::Fault;
    int line = 0;  // from 1; the line a reader of the file should look at
    std::string message;
};

// What the receiver the list is meant for holds; zero where it is not known.
struct TnfLintLimits {
    std::size_t services = 0;     // service slots of the flash variant
    std::size_t nameLength = 0;   // characters of a service name the images keep
};

// The findings for the bytes of a TNF file, in line order.
std::vector<TnfFinding> LintTnf(std::string_view fileBytes, const TnfLintLimits& limits);

// The repair the line-end findings suggest: a leading UTF-8 byte-order mark removed and every LF
// that does not follow a CR given one, so the reader sees the lines an editor shows.
std::string FixLineEnds(std::string_view fileBytes);

// Whether any finding is a fault.
bool HasFault(const std::vector<TnfFinding>& findings);

}  // namespace cv3
