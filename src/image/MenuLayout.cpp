#include "image/MenuLayout.h"

#include <iterator>

namespace cv3 {
namespace {

// The menu variant table, one row per menu variant 0 ... 6. A new variant is a new row (and its row
// in the golden test of ImageRecordsTest).
constexpr TMenuLayout kMenuVariants[] = {
    // var S   P    L    E   read S, P  fixed  reduced UHF    upgrade LNB volt
    {0, 48, 88,  92,  28, 48, 88,  true,  true,  true,  true,  false},
    {1, 48, 88,  92,  28, 48, 88,  false, true,  false, true,  false},
    {2, 48, 74,  80,  28, 48, 74,  false, false, true,  false, false},
    {3, 48, 88,  92,  28, 48, 88,  false, false, true,  true,  false},
    {4, 50, 90,  104, 28, 60, 100, false, false, true,  true,  false},
    {5, 48, 74,  80,  28, 48, 74,  true,  true,  true,  false, false},
    {6, 48, 100, 108, 32, 48, 88,  false, false, true,  true,  true},
};

// A code above the table lays out as menu variant 3.
constexpr std::size_t kUnknownMenuRow = 3;

}  // namespace

TMenuLayout MenuLayout(std::uint8_t pMenuType) {
    return kMenuVariants[pMenuType < std::size(kMenuVariants) ? pMenuType : kUnknownMenuRow];
}

std::size_t AntennaCount(int lastAntenna) { return lastAntenna >= 16 ? 32 : 16; }

}  // namespace cv3
