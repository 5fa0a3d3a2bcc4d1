// The line settings of the serial port in the system's own record: as terminal attributes for the
// POSIX port (LineSettings.posix.cpp), as a device control block for the Windows port
// (LineSettings.win32.cpp). Each platform file implements its own part.
//
// Pure functions on a `termios` record (declared by <termios.h>) or a `DCB` (<windows.h>), which
// the callers include; the port reads the device's record, changes it with these and writes it
// back. The POSIX ones return 0, or EINVAL for a setting that Linux terminals cannot express.
#pragma once

#include "serial/CommTypes.h"

struct termios;
struct _DCB;

namespace cv3 {

struct TLineSettings;

// Windows: speed, parity, stop bits and data bits, the five characters, both flow-control thresholds,
// the handshake and then the options, into `dcb` as read from the device. fcNone replaces the whole
// flag word by fBinary alone (DTR and RTS held inactive, no handshake, no translation), fcCTS adds
// the CTS output handshake with RTS handshaking, fcDTR the DSR output handshake with DTR
// handshaking, fcSoftware XON/XOFF both ways, fcDefault keeps the flags found. Every speed goes
// into the block as it is: the driver refuses one it cannot make when the block is written.
void SetDeviceControlBlock(_DCB& dcb, const TLineSettings& settings);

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
