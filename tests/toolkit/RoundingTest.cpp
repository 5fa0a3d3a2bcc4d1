#include "toolkit/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cv3 {
namespace {

// Each value against the maths library's own rounding: the halves of both parities and signs, the
// doubles just beside a half (where adding 0.5 first rounds the wrong way), zero, and values whose
// integer part no longer leaves room for a fraction.
TEST(Rounding, AgreesWithTheMathsLibraryAtHalvesAndBesideThem) {
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             1.5,
                             2.5,
                             -0.5,
                             -1.5,
                             -2.5,
                             0.49999999999999994,
                             -0.49999999999999994,
                             std::nextafter(2.5, 0.0),
                             std::nextafter(2.5, 3.0),
                             99.5,
                             100.49999999999999,
                             12345.678,
                             -12345.678,
                             4503599627370495.5,
                             4503599627370497.0,
                             9007199254740993.0,
                             -9007199254740993.0};
    for (const double v : values) {
        EXPECT_EQ(RoundHalfEven(v), static_cast<long long>(std::nearbyint(v))) << v;
        EXPECT_EQ(RoundHalfAway(v), std::llround(v)) << v;
    }
}

}  // namespace
}  // namespace cv3
