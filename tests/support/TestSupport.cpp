/*
 * Gives the tests a scratch directory, whole-file reading and writing, and the names and paths
 * they compare against. The byte versions go through the text versions, so the binary open mode
 * and the error check are in one place. A file that cannot be read or written raises
 * std::runtime_error with its path.
 */
#include "support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace cv3::test {

namespace fs = std::filesystem;

// A random name made with create_directory, which fails on anything already there (a link too), as
// mkdtemp does; the same code serves the Windows test build.
TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("cv3-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing it out of the
    // destructor, which would end the test program.
    fs::remove_all(path_, ec);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    // The empty braces are the end-of-stream iterator, so an empty file gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    const std::string text = ReadText(file);
    return {text.begin(), text.end()};
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open leaves the stream failed and the write keeps it so; this check covers both.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    WriteText(file, std::string(bytes.begin(), bytes.end()));
}

std::set<std::string> NamesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

std::string AboutText() { return std::string("CV3 DLL ") + CV3_VERSION + "\n"; }

fs::path ExamplePath(const std::string& name) { return fs::path(CV3_SOURCE_DIR) / "examples" / name; }

}  // namespace cv3::test
