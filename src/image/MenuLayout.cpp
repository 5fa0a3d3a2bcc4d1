#include "image/MenuLayout.h"

namespace cv3 {

TMenuLayout MenuLayout(std::uint8_t pMenuType) {
    TMenuLayout m;
    m.variant = pMenuType > 6 ? 3 : pMenuType;
    const std::uint8_t v = m.variant;
    const bool short_ = v == 2 || v == 5;
    m.S = v == 4 ? 50 : 48;
    m.P = short_ ? m.S + 26 : v == 6 ? m.S + 52 : m.S + 40;
    m.L = short_ ? 80 : v == 4 ? 104 : v == 6 ? 108 : 92;
    m.E = v == 6 ? 32 : 28;
    m.fixedVideoOutput = v == 0 || v == 5;
    m.reducedInfobox = v == 0 || v == 1 || v == 5;
    m.hasUHF = v != 1;
    m.hasUpgrade = !short_;
    m.hasLNBVolt = v == 6;
    return m;
}

std::size_t AntennaCount(int lastAntenna) { return lastAntenna >= 16 ? 32 : 16; }

}  // namespace cv3
