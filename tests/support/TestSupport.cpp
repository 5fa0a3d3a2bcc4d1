#include "support/TestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace cv3::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "cv3-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    const std::string text = ReadText(file);
    return {text.begin(), text.end()};
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    WriteText(file, std::string(bytes.begin(), bytes.end()));
}

fs::path ExamplePath(const std::string& name) { return fs::path(CV3_SOURCE_DIR) / "examples" / name; }

namespace {

std::string Drain(int fd) {
    std::string text;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    return text;
}

}  // namespace

CommandResult RunCv3(const std::vector<std::string>& args, const fs::path& workDir) {
    const fs::path outFile = fs::temp_directory_path() / ("cv3-out-" + std::to_string(getpid()) + "-" +
                                                          std::to_string(std::rand()));
    const fs::path errFile = outFile.string() + ".err";
    const std::string program = (fs::path(CV3_BIN_DIR) / "cv3").string();

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    CommandResult result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const int out = open(outFile.c_str(), O_RDONLY);
    const int err = open(errFile.c_str(), O_RDONLY);
    result.out = Drain(out);
    result.err = Drain(err);
    close(out);
    close(err);
    fs::remove(outFile);
    fs::remove(errFile);
    return result;
}

}  // namespace cv3::test
