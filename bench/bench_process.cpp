// Whole cv3 processes as a user starts them: the CPU time of `cv3 --version` against a minimal C
// program that prints a line (50 runs each, interleaved), and the peak RSS of `cv3 pack` of 100 MB
// of channel text. cv3 and minimal_print are taken from this program's own directory.
#include "BenchInputs.h"
#include "Goals.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the program with its output to /dev/null; the child's resource use, or nothing on failure.
bool Run(const std::vector<std::string>& argv, rusage& use) {
    std::fflush(nullptr);  // the child must not print this program's pending output again
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    return wait4(pid, &status, 0, &use) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double CpuSeconds(const rusage& use) {
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int, char** argv) {
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const std::string cv3 = (bin / "cv3").string();
    const std::string minimal = (bin / "minimal_print").string();

    constexpr int kRuns = 50;
    double cv3Cpu = 0;
    double minimalCpu = 0;
    for (int i = 0; i < kRuns; ++i) {
        rusage a{};
        rusage b{};
        if (!Run({cv3, "--version"}, a) || !Run({minimal}, b)) {
            std::fprintf(stderr, "%s: cannot run %s or %s\n", argv[0], cv3.c_str(), minimal.c_str());
            return 1;
        }
        cv3Cpu += CpuSeconds(a);
        minimalCpu += CpuSeconds(b);
    }
    std::printf("CPU per run: cv3 --version %.2f ms, minimal C program %.2f ms\n", cv3Cpu / kRuns * 1e3,
                minimalCpu / kRuns * 1e3);
    cv3::bench::ReportRow("startup.version", cv3Cpu / std::max(minimalCpu, 1e-6));

    const fs::path dir = fs::temp_directory_path() / ("bench_process." + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path input = dir / "channels.txt";
    {
        const cv3::bench::Bytes text = cv3::bench::ChannelText(100'000'000);
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size()));
    }
    rusage pack{};
    const bool packed = Run({cv3, "pack", input.string(), (dir / "channels.v3").string()}, pack);
    fs::remove_all(dir);
    if (!packed) {
        std::fprintf(stderr, "%s: cv3 pack of 100 MB failed\n", argv[0]);
        return 1;
    }
    cv3::bench::ReportRow("pack.rss", static_cast<double>(pack.ru_maxrss) / 1024.0);
    return 0;
}
