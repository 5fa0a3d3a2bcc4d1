#include "Reports.h"

#include <cstdarg>

namespace cv3::cli {

namespace {

bool g_quiet = false;

void AddQuietBelow(CLI::App& app) {
    // Set as soon as it is read: a subcommand's own checks, which warn as its words are parsed, see it.
    app.add_flag("-q,--quiet", g_quiet, "print errors only: no reports, warnings or progress")->trigger_on_parse();
    for (CLI::App* sub : app.get_subcommands({})) AddQuietBelow(*sub);
}

}  // namespace

bool Quiet() { return g_quiet; }

void AddQuiet(CLI::App& tool) { AddQuietBelow(tool); }

void ReportTo(std::FILE* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    if (!g_quiet) std::vfprintf(stream, format, arguments);
    va_end(arguments);
}

void Report(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    if (!g_quiet) std::vfprintf(stdout, format, arguments);
    va_end(arguments);
}

void Warn(std::string_view text) {
    if (!g_quiet) std::fprintf(stderr, "cv3: warning: %.*s\n", static_cast<int>(text.size()), text.data());
}

void QuietFilter::WarningBox(std::string_view text) {
    if (!g_quiet) next_.WarningBox(text);
}

void QuietFilter::Note(std::string_view text) {
    if (!g_quiet) next_.Note(text);
}

}  // namespace cv3::cli
