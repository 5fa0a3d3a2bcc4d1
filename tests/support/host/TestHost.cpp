// A minimal host editor for the tests: linked against the shared library as a host is, it calls the
// export named on its command line from its main thread, installs no message sink, and prints the
// export's result on stdout (for the transfers also CV3GetLastError() on a second line).
#include "CV3Dll.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "about") == 0) {
        std::printf("%d\n", static_cast<int>(TAVAbout()));
        return 0;
    }
    if (argc == 5 && (std::strcmp(argv[1], "upload") == 0 || std::strcmp(argv[1], "download") == 0)) {
        const auto port = static_cast<unsigned char>(std::atoi(argv[2]));
        const auto speed = static_cast<unsigned char>(std::atoi(argv[3]));
        const int32_t result = argv[1][0] == 'u' ? UploadData(port, speed, argv[4]) : DownloadData(port, speed, argv[4]);
        std::printf("%d\n%s\n", static_cast<int>(result), CV3GetLastError());
        return 0;
    }
    std::fprintf(stderr, "usage: cv3-test-host about | upload|download PORT SPEED FILE\n");
    return 2;
}
