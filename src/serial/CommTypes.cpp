/*
 * Looks up the speed of a rate and builds the port's exceptions, with the code both in the text
 * and as a field.
 */
#include "serial/CommTypes.h"

#include <cstdio>

namespace cv3 {

unsigned BitsPerSecond(TBaudrate rate) {
    // Indexed by TBaudrate, so the order must match: br9600 is 6 and kRates[6] is 9600.
    static constexpr unsigned kRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                          19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return kRates[rate];
}

ECommError MakeCommError(const std::string& text, int errorCode) {
    char code[32];
    std::snprintf(code, sizeof code, " (Error: %d) ", errorCode);
    return ECommError(text + code, errorCode);
}

void RaiseCommError(const std::string& text, int errorCode) { throw MakeCommError(text, errorCode); }

}  // namespace cv3
