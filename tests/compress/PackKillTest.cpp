// cv3 pack killed at random moments leaves no temporary file and never damages an earlier output:
// SIGINT, SIGTERM and SIGHUP remove the temporary name; SIGKILL can leave nothing only because the
// output has no name until it is complete (an unnamed file), so that row needs a file system that
// has them.
#include "compress/Lzrw1.h"

#include "support/Cv3Process.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// Text that the good coding takes a second or more to pack under the sanitizers.
std::vector<std::uint8_t> LargeInput() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::uint8_t> bytes(8u << 20);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(letter(random));
    return bytes;
}

bool UnnamedFilesIn(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

TEST(PackKill, ASignalAtAnyMomentLeavesNoLitterAndTheEarlierOutputIntact) {
    test::TempDir dir;
    const std::vector<std::uint8_t> input = LargeInput();
    test::WriteBytes(dir / "in.txt", input);
    const std::vector<std::uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const bool unnamed = UnnamedFilesIn(dir.path());
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 1200);
    SCOPED_TRACE("seed " + std::to_string(seed));

    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        if (signal == SIGKILL && !unnamed) {
            std::printf("%s holds no unnamed files: SIGKILL would leave the temporary file; not tried\n",
                        dir.path().c_str());
            continue;
        }
        for (int round = 0; round < 2; ++round) {
            // SIGKILL: a new output without --force, which has no name until it is complete. The
            // other signals: replacing an earlier output.
            const bool replacing = signal != SIGKILL;
            if (replacing) test::WriteBytes(dir / "out.v3", earlier);
            const int ms = moment(random);
            SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(ms) + " ms");
            std::vector<std::string> args = {"pack", (dir / "in.txt").string(), (dir / "out.v3").string()};
            if (replacing) args.push_back("--force");
            test::Cv3Process pack(args);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            pack.Signal(signal);
            const test::CommandResult r = pack.Wait(std::chrono::seconds(60));

            std::set<std::string> expected = {"in.txt"};
            if (fs::exists(dir / "out.v3")) {
                expected.insert("out.v3");
                const std::vector<std::uint8_t> out = test::ReadBytes(dir / "out.v3");
                if (out != earlier) {
                    EXPECT_EQ(DecompressBuffer(out), input) << "a damaged output";
                }
            } else {
                EXPECT_FALSE(replacing) << "the earlier output is gone";
            }
            EXPECT_EQ(test::NamesIn(dir.path()), expected) << "exit " << r.exitCode << ": " << r.err;
            fs::remove(dir / "out.v3");
        }
    }
}

}  // namespace
}  // namespace cv3
