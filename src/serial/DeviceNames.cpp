/*
 * Checks a prefix and parses the decimal number behind it, the step that both directions of the
 * device name mapping share.
 */
#include "serial/DeviceNames.h"

#include <cctype>

namespace cv3 {

long NumberAfter(const std::string& name, const std::string& prefix, bool ignoreCase) {
    if (name.size() <= prefix.size()) return -1;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const bool same = ignoreCase ? std::tolower(static_cast<unsigned char>(name[i])) ==
                                           std::tolower(static_cast<unsigned char>(prefix[i]))
                                     : name[i] == prefix[i];
        if (!same) return -1;
    }
    long value = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        // Testing the limit before each multiplication keeps value at 1000009 or less, which fits
        // a 32-bit long.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || value > 100000) return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

}  // namespace cv3
