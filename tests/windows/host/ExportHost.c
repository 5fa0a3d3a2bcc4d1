/*
 * A host for comparing builds: it loads the library named first on its command line by that path,
 * binds one export by name with the C type a host declares, calls it once from its main thread
 * (installing no message sink) and prints two lines: the result ("-" for a void export) and
 * CV3GetLastError() afterwards. The same source runs on Linux and under Wine, so their outputs can be
 * compared byte for byte. An argument "-" passes a null pointer.
 *
 *   export-host LIBRARY tnf2tdf IN OUT MENU FLASH ANTENNA SYSTEMID
 *   export-host LIBRARY raw2tnf IN OUT MENU FLASH ANTENNA
 *   export-host LIBRARY pack IN OUT | unpack IN OUT
 *   export-host LIBRARY model A B | systemid A B TEXT | about
 *   export-host LIBRARY upload PORT SPEED FILE | download PORT SPEED FILE
 *   export-host LIBRARY encode DESCRIPTOR OUT      (LIBRARY is the encoder: EncodeTDF, EncodeTDFError)
 */
#include "CV3Dll.h"
#include "zvrdll12.h"

#include "HostLibrary.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int32_t (*AboutFunction)(void);
typedef void (*SystemIdFunction)(unsigned char, unsigned char, const char*);
typedef unsigned char (*ModelFunction)(unsigned char, unsigned char);
typedef void (*TnfToTdfFunction)(const char*, const char*, unsigned char, unsigned char, unsigned char, uint32_t);
typedef void (*RawToTnfFunction)(const char*, const char*, unsigned char, unsigned char, unsigned char);
typedef void (*FileToFileFunction)(const char*, const char*);
typedef int32_t (*TransferFunction)(unsigned char, unsigned char, const char*);
typedef const char* (*LastErrorFunction)(void);

static const char* Text(const char* argument) { return strcmp(argument, "-") == 0 ? NULL : argument; }
static unsigned char Byte(const char* argument) { return (unsigned char)strtoul(argument, NULL, 0); }

static HostFunction Bind(const char* name) {
    HostFunction function = HostSymbol(name);
    if (function == NULL) {
        fprintf(stderr, "host: the library has no export %s\n", name);
        exit(3);
    }
    return function;
}

static int Usage(void) {
    fprintf(stderr, "usage: export-host LIBRARY COMMAND ARGUMENTS (see the source)\n");
    return 2;
}

/* Runs the export `command` names with `argc` arguments; prints its result. 0 when `command` fits. */
static int Call(const char* command, int argc, char** argv) {
    if (strcmp(command, "tnf2tdf") == 0 && argc == 6) {
        ((TnfToTdfFunction)Bind("TnfToTDF"))(Text(argv[0]), Text(argv[1]), Byte(argv[2]), Byte(argv[3]),
                                             Byte(argv[4]), (uint32_t)strtoul(argv[5], NULL, 0));
        printf("-\n");
    } else if (strcmp(command, "raw2tnf") == 0 && argc == 5) {
        ((RawToTnfFunction)Bind("RawToTnf"))(Text(argv[0]), Text(argv[1]), Byte(argv[2]), Byte(argv[3]), Byte(argv[4]));
        printf("-\n");
    } else if ((strcmp(command, "pack") == 0 || strcmp(command, "unpack") == 0) && argc == 2) {
        ((FileToFileFunction)Bind(command[0] == 'p' ? "TnfToV3Tnf" : "V3TnfToTnf"))(Text(argv[0]), Text(argv[1]));
        printf("-\n");
    } else if (strcmp(command, "model") == 0 && argc == 2) {
        printf("%u\n", ((ModelFunction)Bind("GetIRDModel"))(Byte(argv[0]), Byte(argv[1])));
    } else if (strcmp(command, "systemid") == 0 && argc == 3) {
        ((SystemIdFunction)Bind("UploadSystemID"))(Byte(argv[0]), Byte(argv[1]), Text(argv[2]));
        printf("-\n");
    } else if ((strcmp(command, "upload") == 0 || strcmp(command, "download") == 0) && argc == 3) {
        printf("%d\n", (int)((TransferFunction)Bind(command[0] == 'u' ? "UploadData" : "DownloadData"))(
                           Byte(argv[0]), Byte(argv[1]), Text(argv[2])));
    } else if (strcmp(command, "about") == 0 && argc == 0) {
        printf("%d\n", (int)((AboutFunction)Bind("TAVAbout"))());
    } else {
        return 0;
    }
    printf("%s\n", ((LastErrorFunction)Bind("CV3GetLastError"))());
    return 1;
}

static int Encode(int argc, char** argv) {
    if (argc != 2) return Usage();
    printf("%d\n", ((EncodeTDFFunction)Bind("EncodeTDF"))(Text(argv[0]), Text(argv[1])));
    printf("%s\n", ((EncodeTDFErrorFunction)Bind("EncodeTDFError"))());
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    if (!HostOpen(argv[1])) return 4;
    if (strcmp(argv[2], "encode") == 0) return Encode(argc - 3, argv + 3);
    if (!Call(argv[2], argc - 3, argv + 3)) return Usage();
    return fflush(stdout) == 0 ? 0 : 1;
}
