/*
 * Edits a termios record in memory, one group of settings per function, and compares two records
 * after a write. SetHandshaking with fcNone clears INPCK, so SetOptions must run after it or the
 * parity check is lost. A refused frame or flow control leaves the record unchanged.
 */
#include "serial/LineSettings.h"

#include <termios.h>

#include <cerrno>

namespace cv3 {

namespace {

// Standard terminal constants, by TBaudrate; B0 where there is none.
constexpr speed_t kSpeeds[] = {B110,   B300,  B600, B1200,  B2400,   B4800, B9600, B0,
                               B19200, B38400, B0,  B57600, B115200, B0,    B0};

constexpr tcflag_t kFrameFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
constexpr tcflag_t kHandshakeInput = IXON | IXOFF | IXANY;
constexpr tcflag_t kCheckedInput = kHandshakeInput | INPCK;

}  // namespace

bool NeedsArbitrarySpeed(TBaudrate rate) { return kSpeeds[rate] == B0; }

int SetSpeed(termios& t, TBaudrate rate) {
    if (NeedsArbitrarySpeed(rate)) return 0;
    return cfsetspeed(&t, kSpeeds[rate]) == 0 ? 0 : EINVAL;
}

int SetFrame(termios& t, TParity parity, TStopbits stopbits, TDatabits databits) {
    static constexpr tcflag_t kSizes[] = {0, CS5, CS6, CS7, CS8};
    // With CMSPAR set, PARODD selects mark parity and its absence space parity.
    static constexpr tcflag_t kParities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD, PARENB | CMSPAR};
    if (databits == da4) return EINVAL;
    // Clearing the whole group first keeps bits of an earlier size or parity from mixing with the
    // new ones.
    t.c_cflag &= ~kFrameFlags;
    t.c_cflag |= kSizes[databits] | kParities[parity] | (stopbits == sb10 ? 0 : CSTOPB);
    return 0;
}

int SetHandshaking(termios& t, TFlowControl flow) {
    switch (flow) {
    case fcNone:
        // ISTRIP would cut received bytes to 7 bits and PARMRK would insert marker bytes, so
        // binary data needs both off.
        t.c_iflag &= ~(kHandshakeInput | INPCK | PARMRK | IGNPAR | ISTRIP);
        t.c_cflag &= ~CRTSCTS;
        return 0;
    case fcCTS:
        t.c_cflag |= CRTSCTS;
        return 0;
    case fcSoftware:
        t.c_iflag |= IXON | IXOFF;
        // IXANY would let any received byte restart stopped output, not just the start character.
        t.c_iflag &= ~IXANY;
        return 0;
    case fcDefault:
        return 0;
    case fcDTR:
        break;
    }
    return EINVAL;
}

void SetOptions(termios& t, TCommOptions options) {
    if (options & Option(coParityCheck))
        t.c_iflag |= INPCK;
    else
        t.c_iflag &= ~INPCK;
}

bool SameLineSettings(const termios& wanted, const termios& got) {
    constexpr tcflag_t kControl = kFrameFlags | CRTSCTS | CLOCAL | CREAD;
    // The masks limit the comparison to these bits, so a difference in other flags is no mismatch.
    return (wanted.c_cflag & kControl) == (got.c_cflag & kControl) &&
           (wanted.c_iflag & kCheckedInput) == (got.c_iflag & kCheckedInput) &&
           cfgetospeed(&wanted) == cfgetospeed(&got) && cfgetispeed(&wanted) == cfgetispeed(&got) &&
           wanted.c_cc[VSTART] == got.c_cc[VSTART] && wanted.c_cc[VSTOP] == got.c_cc[VSTOP];
}

}  // namespace cv3
