/*
 * Forks cv3 with stderr on the slave side of a new pseudo-terminal, gathers what reaches the
 * master until the line closes or a minute is over, and then reaps the child.
 */
#include "support/TerminalRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace cv3::test {

namespace fs = std::filesystem;

TerminalResult RunCv3OnTerminal(const std::vector<std::string>& args, const fs::path& dir,
                                const std::vector<std::string>& environment, bool stdinTerminal) {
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
        for (const std::string& change : environment) {
            // Only the first equals sign splits: "A=b=c" sets A to "b=c", and "A=" sets it to an
            // empty value. The changes are made in the child, so the test program's own
            // environment stays as it is.
            const std::size_t equals = change.find('=');
            if (equals == std::string::npos)
                unsetenv(change.c_str());
            else
                setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
        }
        const int null = open("/dev/null", O_RDWR);
        dup2(stdinTerminal ? slave : null, 0);
        dup2(null, 1);
        dup2(slave, 2);
        close(master);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must give up its copy of the slave: while it is open, the master never sees the
    // line close and the loop would run to its deadline.
    close(slave);
    TerminalResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The master reads until the child's side is closed (EIO).
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{master, POLLIN, 0};
        // The time left is worked out anew each round, so steady output cannot stretch the minute.
        // It is checked before poll, which takes a negative timeout as no limit.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << "cv3 on a terminal ran past its minute";
            break;
        }
        char buf[4096];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        result.terminal.append(buf, static_cast<std::size_t>(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, including the kill above, is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace cv3::test
