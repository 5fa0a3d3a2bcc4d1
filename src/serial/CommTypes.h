// The serial port's value types: line settings, options, event types and its exception.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace cv3 {

enum TBaudrate : std::uint8_t {
    br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000, br57600,
    br115200, br128000, br256000
};
enum TParity : std::uint8_t { paNone, paOdd, paEven, paMark, paSpace };
enum TStopbits : std::uint8_t { sb10, sb15, sb20 };
enum TDatabits : std::uint8_t { da4, da5, da6, da7, da8 };
enum TFlowControl : std::uint8_t { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };

// The bits per second that a TBaudrate names.
unsigned BitsPerSecond(TBaudrate rate);

// A set of options: one bit per TCommOption (bit n = option n).
enum TCommOption : std::uint8_t { coParityCheck, coDsrSensitivity, coIgnoreXOff, coErrorChar, coNullStrip };
using TCommOptions = std::uint8_t;
constexpr TCommOptions Option(TCommOption option) { return static_cast<TCommOptions>(1u << option); }

// A set of events: one bit per TCommEventType (bit n = event n).
enum TCommEventType : std::uint8_t { evBreak, evCts, evDsr, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty };
using TCommEventTypes = std::uint16_t;
constexpr TCommEventTypes Event(TCommEventType event) { return static_cast<TCommEventTypes>(1u << event); }
constexpr TCommEventTypes kAllCommEvents = 0x1FF;

// An error of the serial port. `ErrorCode` is the system's error number (errno), or -1 where the
// error is the port's own. The message is the error text followed by " (Error: <code>) "; a CR in
// it separates two lines.
class ECommError : public std::runtime_error {
public:
    ECommError(const std::string& message, int errorCode) : std::runtime_error(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

// The error with `text`, its code formatted behind it; RaiseCommError throws it.
ECommError MakeCommError(const std::string& text, int errorCode);
[[noreturn]] void RaiseCommError(const std::string& text, int errorCode);

// The port's own error texts.
inline constexpr const char* kPortAlreadyOpen = "Port already assigned (open)";
inline constexpr const char* kErrorAccessingPort = "Error accessing Communication port..\rPlease check your Comm. port.";
inline constexpr const char* kInvalidDeviceHandle = "Invalid device handle, access denied";
inline constexpr const char* kErrorInitializingBuffers = "Error initializing Read/Write Buffers";
inline constexpr const char* kErrorUpdatingDcb = "Error updating DataControlBlock";
inline constexpr const char* kErrorUpdatingTimeouts = "Error updating CommTimeouts";
inline constexpr const char* kWriteError = "Write error";
inline constexpr const char* kReadError = "Read error";

}  // namespace cv3
