// The line settings of the serial port as terminal attributes: the POSIX port's translation
// (CommDevice.posix.cpp), implemented in LineSettings.posix.cpp.
//
// Pure functions on a `termios` record (declared by <termios.h>, which the callers include); the
// port reads the device's record, changes it with these and writes it back. Each returns 0, or
// EINVAL for a setting that Linux terminals cannot express.
#pragma once

#include "serial/CommTypes.h"

struct termios;

namespace cv3 {

// True for the speeds without a standard terminal constant (14400, 56000, 128000, 256000): these go
// through SetArbitrarySpeed (ArbitrarySpeed.h) after the record is written. For them the record
// keeps its current speed.
bool NeedsArbitrarySpeed(TBaudrate rate);
int SetSpeed(termios& t, TBaudrate rate);

// Parity, stop bits and data bits. Mark and space parity use CMSPAR. 1.5 stop bits set CSTOPB, which
// a UART sends as 1.5 stop bits with 5 data bits and as 2 otherwise. 4 data bits are refused.
int SetFrame(termios& t, TParity parity, TStopbits stopbits, TDatabits databits);

// The flow control: fcNone clears every input translation and handshake (transparent line), fcCTS
// adds RTS/CTS hardware handshake, fcSoftware XON/XOFF in both directions, fcDefault leaves the
// record as found. fcDTR (DSR/DTR handshake) has no terminal equivalent and is refused.
int SetHandshaking(termios& t, TFlowControl flow);

// coParityCheck checks the parity of received bytes (INPCK). The other options have no terminal
// flag: coNullStrip is done by the port's Read; coDsrSensitivity, coIgnoreXOff and coErrorChar are
// kept but change nothing on Linux.
void SetOptions(termios& t, TCommOptions options);

// Whether `got`, read back after writing `wanted`, holds every setting above: a terminal may
// accept a record and apply only part of it.
bool SameLineSettings(const termios& wanted, const termios& got);

}  // namespace cv3
