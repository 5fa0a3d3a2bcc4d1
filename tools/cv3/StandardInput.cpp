/*
 * Lets a command take its input from standard input, either piece by piece through a callback or
 * copied to a file that can be opened by name. The copy is made through the piecewise reader, so
 * both refuse a terminal, read in binary and report a failed read in the same way.
 */
#include "StandardInput.h"

#include "Command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace cv3::cli {

namespace {
constexpr const char* kStdinName = "stdin";
}  // namespace

void ReadStandardInput(const std::function<void(std::string_view)>& take) {
    if (StdinIsTerminal())
        throw FileFailure(kStdinName, "is a terminal; give the data through a pipe or a redirection");
    SetStdinBinary();
    char buffer[1 << 16];
    std::size_t n;
    // Cleared so that a value left by an earlier call is not reported as the cause of a read
    // error.
    errno = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) take(std::string_view(buffer, n));
    if (std::ferror(stdin)) throw FileFailure(kStdinName, errno != 0 ? std::strerror(errno) : "read error");
}

InputFile::InputFile(const std::string& name) : name_(name), path_(name) {
    if (name != "-") {
        RequireReadable(name);
        return;
    }
    name_ = kStdinName;
    spool_.emplace(false);
    path_ = (spool_->path() / kStdinName).string();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> copy(std::fopen(path_.c_str(), "wb"), std::fclose);
    if (!copy) throw FileFailure(path_, std::strerror(errno));
    ReadStandardInput([&](std::string_view piece) {
        if (std::fwrite(piece.data(), 1, piece.size(), copy.get()) != piece.size())
            throw FileFailure(path_, std::strerror(errno));
    });
    // Flushed here because the result of the later fclose is not looked at: a full disk may show
    // only when the buffer is written out.
    if (std::fflush(copy.get()) != 0) throw FileFailure(path_, std::strerror(errno));
}

}  // namespace cv3::cli
