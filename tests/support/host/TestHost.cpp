// A minimal host editor for the tests: linked against the shared library as a host is, it calls the
// export named on its command line from its main thread and prints the export's result on stdout.
#include "CV3Dll.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "about") == 0) {
        std::printf("%d\n", static_cast<int>(TAVAbout()));
        return 0;
    }
    std::fprintf(stderr, "usage: cv3-test-host about\n");
    return 2;
}
