// Helpers shared by the tests: a scratch directory, whole-file I/O and running the cv3 tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace cv3::test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string ReadText(const std::filesystem::path& file);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);
void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// The names of the entries in `dir`.
std::set<std::string> NamesIn(const std::filesystem::path& dir);

// What the library's About export and `cv3 about` print.
std::string AboutText();

// The bundled example channel lists.
std::filesystem::path ExamplePath(const std::string& name);

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built cv3 with `args` (no shell), in `workDir` when given; stdin is /dev/null.
CommandResult RunCv3(const std::vector<std::string>& args, const std::filesystem::path& workDir = {});
// The same for any program (a copy of cv3 placed elsewhere, say). Safe to call from several threads.
CommandResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workDir = {});

}  // namespace cv3::test
