#include "CompressProgress.h"

#include "Command.h"

#include <cstdio>
#include <filesystem>

namespace cv3::cli {

namespace {
constexpr std::uintmax_t kLargeInput = 4u << 20;
constexpr std::chrono::milliseconds kRedrawInterval{166};
}  // namespace

CompressProgress::CompressProgress(Tlzrw1& lzrw1, std::uintmax_t inputSize) {
    if (inputSize < kLargeInput || !StderrIsTerminal()) return;
    lzrw1.OnCaption = [this](const std::string& caption) {
        // Progress captions are the ones that name the coding: "(LZH) ...", "(LZRW1/KH) ...".
        if (caption.starts_with("(")) Show(caption);
    };
}

CompressProgress::~CompressProgress() {
    if (drawn_) std::fputs("\r\033[K", stderr);
}

void CompressProgress::Show(const std::string& caption) {
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - last_ < kRedrawInterval) return;
    last_ = now;
    drawn_ = true;
    std::fprintf(stderr, "\r\033[K%s", caption.c_str());
    std::fflush(stderr);
}

void RunFileOperation(Tlzrw1& lzrw1, std::int64_t (Tlzrw1::*operation)(), bool force) {
    if (lzrw1.OutputFile == "-") lzrw1.OutputFile = "/dev/stdout";
    // Written to stdout, the output must not have the result line mixed into it.
    std::FILE* report = lzrw1.OutputFile == "/dev/stdout" ? stderr : stdout;
    RequireReadable(lzrw1.InputFile);
    RequireOutputDirectory(lzrw1.OutputFile);
    RefuseExisting(lzrw1.OutputFile, force);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(lzrw1.InputFile, ec);
    {
        const CompressProgress progress(lzrw1, ec ? 0 : size);
        (lzrw1.*operation)();
    }
    std::fprintf(report, "%s\n", lzrw1.Caption().c_str());
}

}  // namespace cv3::cli
