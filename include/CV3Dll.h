/*
 * CV3Dll: channel data and transfers for one family of digital satellite receivers.
 *
 * A host channel editor loads this library and calls one export per operation. Each call runs the
 * whole operation on the caller's thread and returns; nothing survives a call but files. Calls are not
 * re-entrant with respect to the serial transfers: make one call at a time.
 *
 * Text arguments are NUL-terminated 8-bit strings owned by the caller and only read. Byte arguments
 * use only their low 8 bits. No export lets a C++ exception escape: a failed call records its reason,
 * which CV3GetLastError() returns.
 *
 * Windows: when DISPLAY (or WAYLAND_DISPLAY) is set and the X display opens, the first export called
 * makes the calling thread the library's GUI thread; from then on the about box, the transfer windows
 * and the error and warning boxes are real modal windows, run on that thread. Without a display they
 * are written to stderr as "CV3Dll: error: ..." and "CV3Dll: warning: ...". Notes ("CV3Dll: note:
 * ...") always go to stderr, never to a box. Nothing is opened while the library is only loaded.
 */
#ifndef CV3DLL_H
#define CV3DLL_H

#include <stdint.h>

/*
 * The version of this header; the build takes the project's version from these three lines.
 * CV3Version() is the same as text ("0.1.0"). It is a macro, not an export: it says which header a
 * host was built against, while the library's own version is in the about text (TAVAbout), and the
 * library's exports stay the nine a host binds plus CV3GetLastError.
 */
#define CV3_VERSION_MAJOR 0
#define CV3_VERSION_MINOR 1
#define CV3_VERSION_PATCH 0
#define CV3_VERSION_TEXT_(n) #n
#define CV3_VERSION_TEXT(n) CV3_VERSION_TEXT_(n)
#define CV3Version() \
    (CV3_VERSION_TEXT(CV3_VERSION_MAJOR) "." CV3_VERSION_TEXT(CV3_VERSION_MINOR) "." CV3_VERSION_TEXT(CV3_VERSION_PATCH))

/*
 * The library's file name and soname are both plain "libCV3Dll.so", without a version: hosts load
 * that fixed name and bind the exports by name, and the exports' signatures never change. It is
 * installed in its own directory (lib/<multiarch>/cv3, beside the encoder libzvrdll12.so), not on the
 * loader's search path, so an unversioned name clashes with nothing. A host finds it there through
 * its run path (pkg-config and the CMake package add it) or by loading it by full path.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* On Windows the exports use the C calling convention (cdecl); the DLL's .def file chooses them. */
#if defined(_WIN32)
#define CV3_EXPORT
#elif defined(__GNUC__)
#define CV3_EXPORT __attribute__((visibility("default")))
#else
#define CV3_EXPORT
#endif

/*
 * Shows the about box ("CV3 DLL" and the version) until its close box is pressed and returns its
 * modal result, always 2. Without a display it writes the same text to stderr.
 */
CV3_EXPORT int32_t TAVAbout(void);

/* Accepted for compatibility with hosts that call it; does nothing, whatever the arguments. */
CV3_EXPORT void UploadSystemID(unsigned char a, unsigned char b, const char* text);

/* Determines no receiver model: ignores both arguments and always returns 0. */
CV3_EXPORT unsigned char GetIRDModel(unsigned char a, unsigned char b);

/*
 * Converts the TNF channel list InName into the receiver download file OutName, for menu variant
 * MenuType (0-6), flash variant FlashType (0-7) and 16 antenna slots when AntennaFlag is 0, else 32;
 * SystemID goes into the file's header. The images are built in the current directory as the working
 * files "Config.raw", "Service.raw" and "tovix.cfg" and removed again; libzvrdll12.so, found beside
 * this library, writes the output. On failure (CV3GetLastError() says why) no working file is left
 * and an existing OutName is untouched. A TNF file with a wrong header shows "Corrupt data table.."
 * and writes nothing.
 */
CV3_EXPORT void TnfToTDF(const char* InName, const char* OutName, unsigned char MenuType, unsigned char FlashType,
                         unsigned char AntennaFlag, uint32_t SystemID);

/*
 * Converts the image file InName, uploaded from the receiver (401408 bytes: the EEPROM image, then
 * the flash from address 0xA0000 on, every byte complemented), into the TNF channel list OutName.
 * MenuType is the EEPROM layout variant (0 to 6), FlashType the flash layout variant (0 to 7);
 * AntennaFlag 0 means 16 antenna slots, any other value 32. OutName is replaced as a whole or not
 * at all. A missing or unreadable InName, or an OutName that cannot be written, fails the call
 * (see CV3GetLastError) and writes nothing; a short InName is converted with its missing bytes read
 * as erased flash.
 */
CV3_EXPORT void RawToTnf(const char* InName, const char* OutName, unsigned char MenuType, unsigned char FlashType,
                         unsigned char AntennaFlag);

/*
 * Writes OutName as the compressed container (LZHUF coding) holding the file InName byte for byte.
 * On failure OutName is left as it was and CV3GetLastError() tells why.
 */
CV3_EXPORT void TnfToV3Tnf(const char* InName, const char* OutName);

/*
 * Restores OutName from the compressed container InName (either coding). On failure, for example
 * "<InName> : Lzrw1 decompression : this file has no valid header !" for a plain TNF file, OutName
 * is left as it was and CV3GetLastError() tells why.
 */
CV3_EXPORT void V3TnfToTnf(const char* InName, const char* OutName);

/*
 * The serial transfers. Port 0 ... 3 selects Com1 ... Com4 (the first, second ... serial device:
 * /dev/ttyUSBn, else /dev/ttyACMn, else /dev/ttySn); other values Com2. Speed 0 ... 4 selects
 * 115200, 57600, 38400, 19200, 9600 bit/s; other values 9600. Both return 2 (the dialog's modal
 * result) in every case; CV3GetLastError() is "" after a completed transfer and otherwise says why it
 * ended: the port could not be opened or went away, the file could not be read or written, the
 * transfer was cancelled, or, without a window, the receiver sent nothing for five minutes.
 */

/*
 * Fetches the receiver's EEPROM block and flash service area into FileName: 401408 bytes, every byte
 * the complement of the byte received. The file is written (atomically) once the last block has
 * arrived; an existing file of that name is replaced then and never deleted otherwise.
 */
CV3_EXPORT int32_t UploadData(unsigned char Port, unsigned char Speed, const char* FileName);

/*
 * Sends FileName (a download file) to the receiver in the pieces it asks for. The file is opened
 * read-only before the port and never changed; when it cannot be read the port is not opened.
 */
CV3_EXPORT int32_t DownloadData(unsigned char Port, unsigned char Speed, const char* FileName);

/*
 * The reason the last failed export call on this thread failed, or "" when that call succeeded.
 * Warnings do not count as failures. The pointer stays valid until the next export call on the
 * same thread.
 */
CV3_EXPORT const char* CV3GetLastError(void);

#ifdef __cplusplus
}
#endif

#endif /* CV3DLL_H */
