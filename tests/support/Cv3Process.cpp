/*
 * Runs a program as a child process whose stdout and stderr go to two temporary files, and lets a
 * test watch, signal and reap it. Files, unlike pipes, never fill up and block the child, and they
 * can be read again from the start. The methods share pid_, which is positive until the child has
 * been reaped and -1 afterwards, so that no signal goes to a process id the system may have
 * reused. When FirstLine finds the child ended, it keeps the exit code in result_ for a later
 * Wait.
 */
#include "support/Cv3Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace cv3::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Cv3Process::Cv3Process(const std::vector<std::string>& args, const fs::path& workDir)
    : Cv3Process(BuiltProgram{"cv3"}, args, workDir) {}

Cv3Process::Cv3Process(const BuiltProgram& built, const std::vector<std::string>& args, const fs::path& workDir) {
    // Processes may be started from several threads at once: each needs its own output files.
    static std::atomic<unsigned> started{0};
    // The process id separates test programs running side by side, the counter the children of one
    // program: the first child of process 4711 gets cv3-bg-4711-0 and cv3-bg-4711-0.err.
    out_ = fs::temp_directory_path() /
           ("cv3-bg-" + std::to_string(getpid()) + "-" + std::to_string(started.fetch_add(1)));
    err_ = out_.string() + ".err";
    // Joining an absolute path replaces the left side, so an absolute name is run as it stands,
    // outside CV3_BIN_DIR.
    const std::string program = (fs::path(CV3_BIN_DIR) / built.name).string();
    // Built before the fork: other threads may hold the allocator's lock at that moment, so the
    // child should not allocate. The pointers borrow from program and args, which outlive the
    // exec.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(program.c_str(), argv.data());
        // _exit leaves without running the test program's exit handlers or flushing its copied
        // buffers a second time.
        _exit(127);
    }
}

Cv3Process::~Cv3Process() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove(out_, ec);
    fs::remove(err_, ec);
}

std::string Cv3Process::Read(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Cv3Process::FirstLine(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        const std::string out = Read(out_);
        if (const auto newline = out.find('\n'); newline != std::string::npos) return out.substr(0, newline);
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A child ended by a signal is reported as a shell does it: SIGKILL, 9, gives 137.
            result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return "";
        }
        std::this_thread::sleep_for(10ms);
    }
    return "";
}

bool Cv3Process::StderrShows(const std::string& text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (Read(err_).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

void Cv3Process::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

CommandResult Cv3Process::Wait(std::chrono::milliseconds limit) {
    if (pid_ > 0) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        pid_t done = 0;
        // The status is asked for before the clock is looked at, so a child that has already ended
        // is not killed even with a limit of zero.
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        if (done == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Read after the child is reaped, when the files hold everything it wrote. A second Wait skips
    // the waiting and reads them again.
    result_.out = Read(out_);
    result_.err = Read(err_);
    return result_;
}

}  // namespace cv3::test
