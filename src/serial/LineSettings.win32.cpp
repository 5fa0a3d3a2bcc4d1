/*
 * Fills a DCB in memory from the port's settings; reading it from the device and writing it back
 * are left to the caller. The handshake must be applied before the options, because fcNone clears
 * the same flags that the options then set.
 */
#include "serial/LineSettings.h"

#include "serial/CommDevice.h"

#include <windows.h>

namespace cv3 {

namespace {

// Apart from fcNone, each case touches just its own fields, so another handshake already in the
// block stays active.
void InitHandshaking(DCB& dcb, TFlowControl flow) {
    switch (flow) {
        case fcNone:
            // The whole flag word but fBinary cleared.
            dcb.fBinary = TRUE;
            dcb.fParity = FALSE;
            dcb.fOutxCtsFlow = FALSE;
            dcb.fOutxDsrFlow = FALSE;
            dcb.fDtrControl = DTR_CONTROL_DISABLE;
            dcb.fDsrSensitivity = FALSE;
            dcb.fTXContinueOnXoff = FALSE;
            dcb.fOutX = FALSE;
            dcb.fInX = FALSE;
            dcb.fErrorChar = FALSE;
            dcb.fNull = FALSE;
            dcb.fRtsControl = RTS_CONTROL_DISABLE;
            // If this were set, an error would stop further reads and writes until ClearCommError
            // is called.
            dcb.fAbortOnError = FALSE;
            break;
        case fcCTS:
            dcb.fOutxCtsFlow = TRUE;
            dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
            break;
        case fcDTR:
            dcb.fOutxDsrFlow = TRUE;
            dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
            break;
        case fcSoftware:
            dcb.fOutX = TRUE;
            dcb.fInX = TRUE;
            break;
        case fcDefault: break;
    }
}

}  // namespace

void SetDeviceControlBlock(DCB& dcb, const TLineSettings& settings) {
    // Both tables are indexed by enum value and must keep the enum's order: paEven is 2 and gives
    // EVENPARITY.
    static constexpr BYTE kParity[] = {NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY};
    static constexpr BYTE kStopBits[] = {ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS};
    dcb.BaudRate = BitsPerSecond(settings.baudRate);
    dcb.Parity = kParity[settings.parity];
    dcb.StopBits = kStopBits[settings.stopbits];
    // The enum starts at da4 = 0, so da8 gives 4 + 4 = 8 bits.
    dcb.ByteSize = static_cast<BYTE>(4 + settings.databits);
    dcb.XonChar = static_cast<char>(settings.xonChar);
    dcb.XoffChar = static_cast<char>(settings.xoffChar);
    dcb.ErrorChar = static_cast<char>(settings.errorChar);
    dcb.EofChar = static_cast<char>(settings.eofChar);
    dcb.EvtChar = static_cast<char>(settings.evtChar);
    dcb.XonLim = static_cast<WORD>(settings.xonLimit);
    dcb.XoffLim = static_cast<WORD>(settings.xoffLimit);
    InitHandshaking(dcb, settings.flowControl);
    const TCommOptions options = settings.options;
    // The five option flags are assigned whether on or off, so they follow the settings even with
    // fcDefault.
    dcb.fParity = (options & Option(coParityCheck)) != 0;
    dcb.fDsrSensitivity = (options & Option(coDsrSensitivity)) != 0;
    dcb.fTXContinueOnXoff = (options & Option(coIgnoreXOff)) != 0;
    dcb.fErrorChar = (options & Option(coErrorChar)) != 0;
    dcb.fNull = (options & Option(coNullStrip)) != 0;
}

}  // namespace cv3
