/*
 * Supplies the build's version string and prints it after the caption.
 */
#include "toolkit/About.h"

#include <cstdio>

namespace cv3 {

const char* Version() { return CV3_VERSION; }

int ShowAbout() {
    std::fprintf(stderr, "%s %s\n", kAboutCaption, Version());
    return 2;
}

}  // namespace cv3
