#include "support/TestSupport.h"

#include "support/Cv3Process.h"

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

CommandResult RunCv3(const std::vector<std::string>& args, const fs::path& workDir) {
    return RunProgram(fs::path(CV3_BIN_DIR) / "cv3", args, workDir);
}

CommandResult RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& workDir) {
    return Cv3Process(BuiltProgram{program.string()}, args, workDir).Wait(std::chrono::hours(1));
}

}  // namespace cv3::test
