// cv3 pack, unpack and advise, run as a user runs them.
#include "CompressTestData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// Every bundled example, and a few generated files, pack and unpack byte for byte in both codings.
TEST(CompressCommands, PackThenUnpackGivesBackEveryFile) {
    test::TempDir dir;
    std::vector<fs::path> inputs;
    const fs::path examples = test::ExamplePath("");
    if (fs::is_directory(examples))
        for (const auto& entry : fs::directory_iterator(examples))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    test::WriteBytes(dir / "empty", {});
    test::WriteBytes(dir / "mixed", test::MixedBytes(200000));
    inputs.insert(inputs.end(), {dir / "empty", dir / "mixed"});
    for (const fs::path& input : inputs) {
        for (const char* mode : {"good", "fast", "auto"}) {
            SCOPED_TRACE(input.string() + " " + mode);
            const auto pack = test::RunCv3({"pack", input.string(), "packed", "--mode", mode, "--force"}, dir.path());
            ASSERT_EQ(pack.exitCode, 0) << pack.err;
            EXPECT_NE(pack.out.find(" : Lzrw1 : successfully compressed at "), std::string::npos);
            const auto unpack = test::RunCv3({"unpack", "packed", "restored", "--force"}, dir.path());
            ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
            EXPECT_EQ(test::ReadBytes(dir / "restored"), test::ReadBytes(input));
        }
    }
}

TEST(CompressCommands, AdvisePrintsTheCaption) {
    test::TempDir dir;
    test::WriteBytes(dir / "zeros", test::Bytes(100000, 0));
    const auto fast = test::RunCv3({"advise", "zeros"}, dir.path());
    EXPECT_EQ(fast.exitCode, 0);
    EXPECT_EQ(fast.out, "Lzrw1 recommends FAST compression : 0%.\n");
    const auto good = test::RunCv3({"advise", "zeros", "--threshold", "0"}, dir.path());
    EXPECT_EQ(good.out, "Lzrw1 recommends GOOD compression : 0%.\n");
}

TEST(CompressCommands, FailuresExitWithTheMessage) {
    test::TempDir dir;
    test::WriteText(dir / "plain", "[CALVORA V3 FILE]\r\n");
    test::WriteText(dir / "existing", "keep");
    const auto header = test::RunCv3({"unpack", "plain", "out"}, dir.path());
    EXPECT_EQ(header.exitCode, 1);
    EXPECT_EQ(header.err, "cv3: error: plain : Lzrw1 decompression : this file has no valid header !\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
    const auto refused = test::RunCv3({"pack", "plain", "existing"}, dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(test::ReadText(dir / "existing"), "keep");
    EXPECT_EQ(test::RunCv3({"pack", "plain", "out", "--mode", "best"}, dir.path()).exitCode, 2);
}

// Runs cv3 in `dir` with stderr on a pseudo-terminal and stdout to /dev/null; returns what the
// terminal received and the exit code.
std::pair<std::string, int> RunCv3OnTerminal(const std::vector<std::string>& args, const fs::path& dir) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    const std::string program = (fs::path(CV3_BIN_DIR) / "cv3").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(slave, 2);
        close(master);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(slave);
    std::string terminal;
    char buf[4096];
    ssize_t n;
    // The master reads until the child's side is closed (EIO).
    while ((n = read(master, buf, sizeof buf)) > 0) terminal.append(buf, static_cast<std::size_t>(n));
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return {terminal, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(CompressCommands, LargeInputsShowProgressOnlyOnATerminal) {
    test::TempDir dir;
    const test::Bytes input = test::MixedBytes(5 << 20);
    test::WriteBytes(dir / "large", input);
    const auto [terminal, exitCode] = RunCv3OnTerminal({"pack", "large", "packed", "--mode", "fast"}, dir.path());
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(terminal.find("\r\033[K(LZRW1/KH) Bytes in : "), std::string::npos) << terminal;
    EXPECT_TRUE(terminal.ends_with("\r\033[K")) << "the line is cleared at the end";

    const auto piped = test::RunCv3({"unpack", "packed", "restored"}, dir.path());
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(test::ReadBytes(dir / "restored"), input);
}

}  // namespace
}  // namespace cv3
