// Rounding a double to an integer without the maths library: cv3 links no libm, whose loading and
// relocation are a good part of a short command's start-up. Exact for every value whose integer
// part fits in a long long; the integer part and the fraction are split without rounding, so the
// result is the same in double and in x87 extended precision.
#pragma once

namespace cv3 {

// To the nearest integer, a half to the even neighbour (as nearbyint in the default rounding mode).
inline long long RoundHalfEven(double v) {
    long long whole = static_cast<long long>(v);  // towards zero
    const double fraction = v - static_cast<double>(whole);
    if (fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0))
        ++whole;
    else if (fraction < -0.5 || (fraction == -0.5 && (whole & 1) != 0))
        --whole;
    return whole;
}

// To the nearest integer, a half away from zero (as lround).
inline long long RoundHalfAway(double v) {
    long long whole = static_cast<long long>(v);
    const double fraction = v - static_cast<double>(whole);
    if (fraction >= 0.5)
        ++whole;
    else if (fraction <= -0.5)
        --whole;
    return whole;
}

}  // namespace cv3
