// A minimal host editor for the tests: linked against the shared library as a host is, it calls the
// export named on its command line from its main thread, installs no message sink, and prints the
// export's result on stdout (for the transfers also CV3GetLastError() on a second line). With "maps"
// first it then prints "mapped: <file>" for each window library (FLTK, X11) in its memory.
#include "CV3Dll.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool g_maps = false;

void PrintWindowLibraries() {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return;
    char line[4096];
    char last[4096] = "";
    while (std::fgets(line, sizeof line, maps)) {
        const char* file = std::strrchr(line, '/');
        if (!file || (!std::strstr(file, "/libfltk") && !std::strstr(file, "/libX11")) || std::strcmp(file, last) == 0)
            continue;
        std::strcpy(last, file);
        std::printf("mapped: %s", file + 1);
    }
    std::fclose(maps);
}

int Done() {
    if (g_maps) PrintWindowLibraries();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "maps") == 0) {
        g_maps = true;
        --argc;
        ++argv;
    }
    if (argc == 2 && std::strcmp(argv[1], "about") == 0) {
        std::printf("%d\n", static_cast<int>(TAVAbout()));
        return Done();
    }
    if (argc == 5 && (std::strcmp(argv[1], "upload") == 0 || std::strcmp(argv[1], "download") == 0)) {
        const auto port = static_cast<unsigned char>(std::atoi(argv[2]));
        const auto speed = static_cast<unsigned char>(std::atoi(argv[3]));
        const int32_t result = argv[1][0] == 'u' ? UploadData(port, speed, argv[4]) : DownloadData(port, speed, argv[4]);
        std::printf("%d\n%s\n", static_cast<int>(result), CV3GetLastError());
        return Done();
    }
    std::fprintf(stderr, "usage: cv3-test-host [maps] about | upload|download PORT SPEED FILE\n");
    return 2;
}
