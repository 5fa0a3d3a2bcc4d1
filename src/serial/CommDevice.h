// The serial port's platform side: the open device itself.
//
// `TCustomComm` (CommInt.h) keeps the properties, the order of the steps and the event dispatch; a
// `TCommDevice` does what the system must do for each step, and holds the system's state of the
// open device (its handle, the settings found at open). Every failure is raised as the ECommError
// that the step's text names (CommTypes.h), with the system's error number.
//
// Thread-safety: GUI thread only, like the port.
#pragma once

#include "serial/CommObjs.h"
#include "serial/CommTypes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace cv3 {

// The line settings as the port's properties give them.
struct TLineSettings {
    TBaudrate baudRate = br9600;
    TParity parity = paNone;
    TStopbits stopbits = sb10;
    TDatabits databits = da8;
    TFlowControl flowControl = fcDefault;
    TCommOptions options = 0;
    std::uint8_t xonChar = 17, xoffChar = 19, errorChar = 0, eofChar = 0, evtChar = 0;
    // The flow-control thresholds, in bytes of the input queue.
    int xonLimit = 0, xoffLimit = 0;
};

// What the device reports when an event is handled.
struct TCommStatus {
    int errors = 0;  // the line errors since the last report, cleared by fetching them
    int queued = 0;  // bytes waiting in the input queue
};

class TCommDevice {
public:
    virtual ~TCommDevice() = default;

    // The handle the event thread waits on.
    virtual THandle Handle() const = 0;
    // Reads return at once with what is queued; writes have no driver time-out
    // ("Error updating CommTimeouts").
    virtual void SetTimeouts() = 0;
    // Requests driver queues of these sizes ("Error initializing Read/Write Buffers").
    virtual void SetQueues(int readSize, int writeSize) = 0;
    // Reads the device's settings, changes them to `settings` and writes them back; checks that the
    // device took them ("Error updating DataControlBlock").
    virtual void SetLine(const TLineSettings& settings) = 0;
    // Sends `count` bytes: the number sent, or -1 when they did not all go within `timeout`
    // ("Write error").
    virtual int Write(const void* buffer, int count, std::chrono::milliseconds timeout) = 0;
    // Takes up to `count` bytes already queued, waiting at most `timeout` for the read to complete;
    // 0 when nothing is queued ("Read error").
    virtual int Read(void* buffer, int count, std::chrono::milliseconds timeout) = 0;
    // Fetches and clears the line errors and counts the queued input.
    virtual TCommStatus FetchStatus() = 0;
    // Lets output drain for at most `drainLimit` (what a held line keeps past that is dropped),
    // discards what came in, restores the settings found at open, gives up exclusive use and
    // closes the device. Called once, last.
    virtual void Close(std::chrono::milliseconds drainLimit) = 0;
};

// Opens the device at `path` for exclusive use, reading and writing, with raw line settings.
// Raises "Error accessing Communication port.." with the system's error, or "Invalid device
// handle, access denied" (-1) when it is not a serial device; the device is then left closed.
std::unique_ptr<TCommDevice> OpenCommDevice(const std::string& path);

}  // namespace cv3
