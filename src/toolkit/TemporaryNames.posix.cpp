#include "toolkit/TemporaryNames.h"

#include <signal.h>
#include <unistd.h>

namespace cv3 {
namespace {

void RemoveAndDie(int signal) {
    RemoveTemporaryNames();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void RemoveListedFile(const char* file) noexcept { ::unlink(file); }

void InstallTemporaryCleanup() {
    struct sigaction action {};
    action.sa_handler = RemoveAndDie;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace cv3
