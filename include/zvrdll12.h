/*
 * zvrdll12: the download-file encoder.
 *
 * EncodeTDF reads a descriptor (a small text file naming the images to pack, their flash addresses
 * and whether to compress them) and the image files it names, and writes the receiver's download
 * file. It has read every file it needs before it returns. The format of the download file is
 * described in docs/download-file.md.
 *
 * Both functions are safe to call from several threads at once; each thread has its own last error.
 * No C++ exception leaves them.
 */
#ifndef ZVRDLL12_H
#define ZVRDLL12_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * On Windows EncodeTDF uses the standard calling convention (stdcall) and is exported under its plain
 * name; the DLL's .def file chooses the exports there.
 */
#if defined(_WIN32)
#define ZVR_EXPORT
#define ZVR_CALL __stdcall
#elif defined(__GNUC__)
#define ZVR_EXPORT __attribute__((visibility("default")))
#define ZVR_CALL
#else
#define ZVR_EXPORT
#define ZVR_CALL
#endif

/*
 * Encodes the descriptor `descriptor` into the download file `output`. Returns 0 on success and
 * non-zero on failure (a null or unreadable descriptor, a malformed one, an image that cannot be
 * read, a null output name, a failed write); on failure an existing `output` is left untouched.
 */
ZVR_EXPORT int ZVR_CALL EncodeTDF(const char* descriptor, const char* output);

/* The reason the calling thread's last EncodeTDF call failed, or "" after a success. */
ZVR_EXPORT const char* EncodeTDFError(void);

/* The type of EncodeTDF, for callers that bind the library at run time. */
typedef int(ZVR_CALL* EncodeTDFFunction)(const char* descriptor, const char* output);
typedef const char* (*EncodeTDFErrorFunction)(void);

#ifdef __cplusplus
}
#endif

#endif /* ZVRDLL12_H */
