/*
 * Packs or unpacks one input through the component and reports the outcome in one line.
 * RunFileOperation checks the output, hands the component its paths and runs it while a
 * CompressProgress object listens to its captions. Captions that open with a parenthesis reach
 * Show, which limits the redraw rate, reads the byte count from the text and has Line add the
 * percentage and time left. The progress object is destroyed before the result or an error is
 * reported, so its line is cleared first.
 */
#include "CompressProgress.h"

#include "Command.h"
#include "Reports.h"
#include "StandardInput.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace cv3::cli {

namespace {

// This is 4 MiB, 4194304 bytes; an input of exactly this size already gets a progress line.
constexpr std::uintmax_t kLargeInput = 4u << 20;
constexpr std::chrono::milliseconds kRedrawInterval{166};

// The coding a container holds, by its identifier (the first four bytes, little endian).
const char* ContainerCoding(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char field[4] = {};
    in.read(reinterpret_cast<char*>(field), sizeof field);
    // Bytes 01 02 03 04 give 0x04030201. The last byte is widened to unsigned before its shift,
    // since a value of 0x80 or more would reach the sign bit of an int.
    const std::uint32_t identifier = field[0] | field[1] << 8 | field[2] << 16 | static_cast<std::uint32_t>(field[3]) << 24;
    return identifier == static_cast<std::uint32_t>(kLzrw1Identifier) ? "LZRW1/KH" : "LZHUF";
}

// The component's message with the copy of standard input called what the user gave.
std::string Named(std::string text, const InputFile& input) {
    // The search resumes behind the inserted name, so a name that itself contains the path is not
    // replaced again without end.
    for (std::size_t at = 0; (at = text.find(input.path(), at)) != std::string::npos; at += input.name().size())
        text.replace(at, input.path().size(), input.name());
    return text;
}

}  // namespace

CompressProgress::CompressProgress(Tlzrw1& lzrw1, std::uintmax_t inputSize) : inputSize_(inputSize) {
    if (inputSize < kLargeInput || !StderrIsTerminal() || Quiet()) return;
    // The callback holds this object's address, so the object must live as long as the component's
    // run.
    lzrw1.OnCaption = [this](const std::string& caption) {
        // Progress captions are the ones that name the coding: "(LZH) ...", "(LZRW1/KH) ...".
        if (caption.starts_with("(")) Show(caption);
    };
}

CompressProgress::~CompressProgress() {
    if (drawn_) std::fputs(style_.ClearLine(shown_).c_str(), stderr);
}

std::string CompressProgress::Line(const std::string& caption, std::uintmax_t done, std::uintmax_t total,
                                   double elapsed) {
    if (total == 0) return caption;
    // The clamp keeps total - shown from wrapping when the count passes the expected size. With 25
    // of 100 bytes done in 2 seconds, the line says 25% and the estimate is 2 * 75 / 25 = 6
    // seconds.
    const std::uintmax_t shown = done < total ? done : total;
    std::string line = caption + "  " + std::to_string(shown * 100 / total) + "%";
    if (shown > 0 && elapsed > 0)
        line += "  " + Duration(elapsed * static_cast<double>(total - shown) / static_cast<double>(shown)) + " left";
    return line;
}

void CompressProgress::Show(const std::string& caption) {
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - last_ < kRedrawInterval) return;
    last_ = now;
    std::uintmax_t done = 0;
    // "(LZH) Bytes in : 1048576" yields 1048576. A caption of another shape leaves done at 0,
    // which gives 0% and no time left.
    std::sscanf(caption.c_str(), "(%*[^)]) Bytes in : %ju", &done);
    const std::string line = Line(caption, done, inputSize_, std::chrono::duration<double>(now - start_).count());
    // shown_ still holds the previous line's length here, which is what has to be cleared; it is
    // updated after drawing.
    std::fprintf(stderr, "%s%s", style_.ClearLine(shown_).c_str(), line.c_str());
    std::fflush(stderr);
    shown_ = line.size();
    drawn_ = true;
}

void RunFileOperation(Tlzrw1& lzrw1, FileOperation operation, const std::string& input, const std::string& output,
                      bool force) {
    const std::string target = output == "-" ? "/dev/stdout" : output;
    // Written to stdout, the output must not have the result line mixed into it.
    std::FILE* report = target == "/dev/stdout" ? stderr : stdout;
    const InputFile in(input);
    RequireOutputDirectory(target);
    RefuseExisting(target, force);
    lzrw1.InputFile = in.path();
    lzrw1.OutputFile = target;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(in.path(), ec);
    const bool pack = operation == FileOperation::Pack;
    std::int64_t written = 0;
    try {
        // Auto is settled before the run because the report below tells only Fast from everything
        // else.
        if (pack && lzrw1.CompressMode == TCompressMode::Auto) lzrw1.CompressMode = lzrw1.Advise();
        // An input whose size cannot be determined counts as 0, which turns progress off.
        const CompressProgress progress(lzrw1, ec ? 0 : size);
        written = pack ? lzrw1.Compress() : lzrw1.Decompress();
    } catch (const std::exception& e) {
        throw Failure(Named(e.what(), in));
    }
    // When unpacking, the coding comes from the container's own first bytes, not from the mode set
    // on the component.
    const char* coding = !pack ? ContainerCoding(in.path())
                         : lzrw1.CompressMode == TCompressMode::Fast ? "LZRW1/KH"
                                                                      : "LZHUF";
    std::string line = in.name() + (pack ? ": packed with " : ": unpacked from ") + coding + " into " +
                       (target == "/dev/stdout" ? "stdout" : output) + ", " + std::to_string(size) + " to " +
                       std::to_string(written) + " bytes";
    // An empty input has no ratio, and the test avoids dividing by zero. 1000 bytes packed to 405
    // show as 40%, rounded down.
    if (pack && size > 0) line += " (" + std::to_string(static_cast<std::uintmax_t>(written) * 100 / size) + "%)";
    ReportTo(report, "%s\n", line.c_str());
}

}  // namespace cv3::cli
