// The mapping of line settings to terminal attributes, without a device.
#include "serial/LineSettings.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace cv3 {
namespace {

TEST(LineSettings, FramesMapToControlFlags) {
    // CMSPAR makes the parity bit constant: mark with PARODD, space without it. The flags have one
    // bit for longer stops, so sb15 and sb20 both give CSTOPB.
    struct Case {
        TParity parity;
        TStopbits stop;
        TDatabits data;
        tcflag_t flags;
    } cases[] = {
        {paNone, sb10, da8, CS8},
        {paOdd, sb10, da7, CS7 | PARENB | PARODD},
        {paEven, sb20, da6, CS6 | PARENB | CSTOPB},
        {paMark, sb15, da5, CS5 | PARENB | PARODD | CMSPAR | CSTOPB},
        {paSpace, sb10, da8, CS8 | PARENB | CMSPAR},
    };
    for (const auto& c : cases) {
        termios t{};
        // Starting with all frame bits set shows that SetFrame clears those it does not need.
        // CLOCAL is not one of them and must survive: the first row ends as CS8 | CLOCAL.
        t.c_cflag = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CLOCAL;  // everything set before
        EXPECT_EQ(SetFrame(t, c.parity, c.stop, c.data), 0);
        EXPECT_EQ(t.c_cflag, c.flags | CLOCAL);
    }
    termios t{};
    // The smallest size termios has is CS5, so four data bits are refused.
    EXPECT_EQ(SetFrame(t, paNone, sb10, da4), EINVAL);
}

TEST(LineSettings, NoneMakesTheLineTransparentAndDefaultLeavesItAlone) {
    termios t{};
    t.c_iflag = IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | IGNBRK;
    t.c_cflag = CRTSCTS | CS8;
    // fcDefault works on this copy, so t still has all its flags when fcNone is tried on it.
    termios kept = t;
    EXPECT_EQ(SetHandshaking(kept, fcDefault), 0);
    EXPECT_EQ(kept.c_iflag, t.c_iflag);
    EXPECT_EQ(kept.c_cflag, t.c_cflag);
    EXPECT_EQ(SetHandshaking(t, fcNone), 0);
    // IGNBRK alone survives among the input flags.
    EXPECT_EQ(t.c_iflag, static_cast<tcflag_t>(IGNBRK));
    EXPECT_EQ(t.c_cflag, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(SetHandshaking(t, fcDTR), EINVAL);
}

TEST(LineSettings, OnlyTheOddSpeedsNeedTheArbitrarySpeedInterface) {
    // Steps through the enumeration by number, which needs its values to be consecutive from br110
    // to br256000.
    for (int rate = br110; rate <= br256000; ++rate) {
        const auto r = static_cast<TBaudrate>(rate);
        const bool odd = r == br14400 || r == br56000 || r == br128000 || r == br256000;
        EXPECT_EQ(NeedsArbitrarySpeed(r), odd) << BitsPerSecond(r);
    }
    termios t{};
    EXPECT_EQ(SetSpeed(t, br57600), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B57600));
}

}  // namespace
}  // namespace cv3
