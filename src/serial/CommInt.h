// The serial port component: a serial device in raw mode with an event thread.
//
// `Open` opens `DeviceName` (see DeviceNames.h) for exclusive use, puts it in raw mode, applies the
// line settings and starts a `TCommEventThread`, which hands every line event to the GUI thread;
// there the port calls its handlers (`OnRxChar` with the number of bytes waiting). `Read` takes what
// is queued and never waits; `Write` waits at most `WriteTimeout`. `Close` restores the device's
// settings as found; it returns at once and may be called from inside a handler.
//
// What the system does for each step is the platform's `TCommDevice` (CommDevice.h); this class
// keeps the properties, the order of the steps and the event dispatch.
//
// Thread-safety: every call, and every handler, is on the GUI thread (GuiLoop.h); debug builds
// check it for Open, Close, Read and Write. After `Close` (from a handler, a timer, the destructor)
// no handler is called again.
//
// With `SetDelivery(TCommDelivery::EventThread)` the handlers run on the event thread instead, as
// the byte arrives, under `EventLock`: an owner that answers each byte at once does so without a
// hand-over to the GUI thread. The owner then takes `EventLock` for every call it makes on the open
// port from other threads, and for whatever its handlers share with them; handlers may call Read,
// Write, Close and Rewait. Before each wait the event thread asks `WaitLimit` how long it may wait;
// `OnIdle` runs when a wait ended without an event (its limit ran out, or Rewait). Open, Close and
// the destructor take the lock too: no handler runs before Open is done, and none is running, or
// starts, once Close is.
//
// A device that goes away while open (adapter unplugged, peer closed) is reported once, to
// `OnDeviceGone` or as an error shown by the loop. On POSIX, of the line events only evRxChar is
// reported: Linux has no poll event for most of the others, and nothing assigns their handlers. The
// queue sizes are kept and checked but not requested there: terminal drivers have fixed queues, and
// so the XON/XOFF thresholds (ReadBufSize / 4) have no equivalent either. fcDTR raises "Error
// updating DataControlBlock". On Windows all nine events are reported (the four modem-line events
// not on a device without modem lines), the queues are requested and every flow control is
// applied.
#pragma once

#include "serial/CommEventChars.h"
#include "serial/CommEventThread.h"
#include "serial/CommObjs.h"
#include "serial/CommTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace cv3 {

class TCommDevice;
struct TLineSettings;
class TCustomComm;
using TNotifyEvent = std::function<void(TCustomComm& sender)>;
using TCommRxCharEvent = std::function<void(TCustomComm& sender, int count)>;
using TCommErrorEvent = std::function<void(TCustomComm& sender, int errors)>;
using TCommDeviceGoneEvent = std::function<void(TCustomComm& sender, const ECommError& error)>;

class TCustomComm {
public:
    // Defaults: "Com2", time-outs 1000 ms, queues 4096/2048, all nine events, br9600, paNone, sb10,
    // da8, no options, fcDefault. The device stays closed.
    TCustomComm();
    virtual ~TCustomComm();
    TCustomComm(const TCustomComm&) = delete;
    TCustomComm& operator=(const TCustomComm&) = delete;

    // Raises ECommError with the port's texts (CommTypes.h); after a failure in the line settings the
    // device stays open and Close releases it.
    void Open();
    void Close();
    bool Enabled() const { return FDevice != nullptr; }

    // Sends `count` bytes; the number sent, or -1 when they did not all go within WriteTimeout.
    // Raises "Write error" when the device refuses them.
    int Write(const void* buffer, int count);
    // Takes up to `count` bytes that are already queued (with coNullStrip, zero bytes are dropped);
    // the number taken, 0 when nothing is queued. Raises "Read error" when the device fails.
    int Read(void* buffer, int count);

    void Lock() { FCriticalSection.Enter(); }
    void Unlock() { FCriticalSection.Leave(); }

    // Where the handlers run (see above); GuiThread unless changed. Cannot change while open.
    TCommDelivery Delivery() const { return FDelivery; }
    void SetDelivery(TCommDelivery delivery);
    // The lock of EventThread delivery (recursive); it lives as long as the port.
    std::recursive_mutex& EventLock() { return *FEventLock; }
    // EventThread delivery, under EventLock while open: the event thread's wait in progress ends
    // and the next one asks WaitLimit again. Nothing while closed.
    void Rewait();

    // DeviceName, MonitorEvents and the queue sizes cannot change while open ("Port already assigned
    // (open)"); the line settings apply at once to an open device.
    const std::string& DeviceName() const { return FDeviceName; }
    void SetDeviceName(const std::string& name);
    std::chrono::milliseconds ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(std::chrono::milliseconds timeout) { FReadTimeout = timeout; }
    std::chrono::milliseconds WriteTimeout() const { return FWriteTimeout; }
    void SetWriteTimeout(std::chrono::milliseconds timeout) { FWriteTimeout = timeout; }
    int ReadBufSize() const { return FReadBufSize; }
    void SetReadBufSize(int size);
    int WriteBufSize() const { return FWriteBufSize; }
    void SetWriteBufSize(int size);
    TCommEventTypes MonitorEvents() const { return FMonitorEvents; }
    void SetMonitorEvents(TCommEventTypes events);
    TBaudrate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudrate rate);
    TParity Parity() const { return FParity; }
    void SetParity(TParity parity);
    TStopbits Stopbits() const { return FStopbits; }
    void SetStopbits(TStopbits stopbits);
    TDatabits Databits() const { return FDatabits; }
    void SetDatabits(TDatabits databits);
    TCommOptions Options() const { return FOptions; }
    void SetOptions(TCommOptions options);
    TFlowControl FlowControl() const { return FFlowControl; }
    void SetFlowControl(TFlowControl flow);
    TCommEventChars& EventChars() { return FEventChars; }

    // The device's system handle (a descriptor on POSIX) while open, else kInvalidHandle; and the
    // path that DeviceName stands for.
    THandle Handle() const;
    std::string DevicePath() const;

    // Applies the line settings to an open device and reads them back; nothing while closed.
    // Raises "Error updating DataControlBlock".
    void UpdateDataControlBlock();

    TNotifyEvent OnBreak, OnCts, OnDsr, OnRing, OnRlsd, OnRxFlag, OnTxEmpty;
    TCommErrorEvent OnError;
    TCommRxCharEvent OnRxChar;
    // Called once when the device goes away while open (adapter unplugged, peer closed), with the
    // error "The serial device <name> has gone away"; no other handler follows until the next Open.
    // A transfer ends itself here. Unassigned, the error is raised on the GUI thread instead, where
    // the loop shows it (GuiLoop.h).
    TCommDeviceGoneEvent OnDeviceGone;
    // EventThread delivery only (see above). WaitLimit unassigned: waits have no limit.
    std::function<std::chrono::milliseconds()> WaitLimit;
    TNotifyEvent OnIdle;

protected:
    void CheckOpen() const;
    // Opens the device (OpenCommDevice: exclusive, raw mode). Subclasses may replace it.
    virtual void CreateHandle();
    // Lets output drain for at most WriteTimeout, purges the input queue, restores the settings
    // found at open, gives up exclusive use and closes the device. Nothing written before is
    // discarded while the line takes it.
    void DestroyHandle();
    void UpdateCommTimeouts();
    void HandleCommEvent(TCommEventThread& sender, std::uint32_t eventMask);
    // The device while open, else null; what CreateHandle stores.
    std::unique_ptr<TCommDevice> FDevice;

private:
    // Stores a setting that cannot change while open.
    template <typename T>
    void SetLockedSetting(T& field, const T& value);
    // Stores a line setting and applies it to an open device.
    template <typename T>
    void SetLineSetting(T& field, T value);

    // The line settings of the properties; the flow-control thresholds follow ReadBufSize.
    TLineSettings LineSettings() const;
    // Debug builds: Read, Write and Close run on the GUI thread or in a handler on the event thread.
    void ExpectOwnerThread(const char* call) const;

    std::string FDeviceName = "Com2";
    std::string FOpenedPath;  // the device path that Open opened
    TCriticalSection FCriticalSection;
    std::chrono::milliseconds FReadTimeout{1000};
    std::chrono::milliseconds FWriteTimeout{1000};
    int FReadBufSize = 4096;
    int FWriteBufSize = 2048;
    TCommEventTypes FMonitorEvents = kAllCommEvents;
    TBaudrate FBaudRate = br9600;
    TParity FParity = paNone;
    TStopbits FStopbits = sb10;
    TDatabits FDatabits = da8;
    std::shared_ptr<TCommEventThread> FEventThread;
    TCommDelivery FDelivery = TCommDelivery::GuiThread;
    // Shared with the event thread, which may still be leaving after the port has gone.
    const std::shared_ptr<std::recursive_mutex> FEventLock = std::make_shared<std::recursive_mutex>();
    TCommEventChars FEventChars{*this};
    TCommOptions FOptions = 0;
    TFlowControl FFlowControl = fcDefault;
};

// The component the dialogs own.
class TComm : public TCustomComm {};

}  // namespace cv3
