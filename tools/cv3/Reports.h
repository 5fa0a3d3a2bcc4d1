// What cv3 prints besides errors, and -q, which leaves it out.
//
// A command that writes files reports what it wrote on stdout; warnings and the library's notes go
// to stderr. With -q (given before or after the subcommand) none of these, and no progress, is
// printed: a script sees the errors alone and reads the outcome from the exit code, which -q never
// changes. What a command is run to show (a check's findings, `tdf info`, `ports`) is its output,
// not a report, and is printed either way.
#pragma once

#include "toolkit/Messages.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <string_view>

namespace cv3::cli {

// Whether -q was given.
bool Quiet();

// Adds -q,--quiet to `tool` and every subcommand below it. Call once all are registered.
void AddQuiet(CLI::App& tool);

// The formats the C library's printf takes. mingw-w64 names its own C99 printf, which its stdio
// uses in C++, by this macro; plain `printf` there would mean the Microsoft runtime's, without %zu.
#ifdef __MINGW_PRINTF_FORMAT
#define CV3_PRINTF_FORMAT(string, first) __attribute__((format(__MINGW_PRINTF_FORMAT, string, first)))
#else
#define CV3_PRINTF_FORMAT(string, first) __attribute__((format(printf, string, first)))
#endif

// printf to `stream` (stdout, or stderr when stdout carries the output), unless -q.
void ReportTo(std::FILE* stream, const char* format, ...) CV3_PRINTF_FORMAT(2, 3);
void Report(const char* format, ...) CV3_PRINTF_FORMAT(1, 2);

// "cv3: warning: TEXT" on stderr, unless -q.
void Warn(std::string_view text);

// cv3's message sink: errors are passed on to `next`, warnings and notes too unless -q.
class QuietFilter final : public MessageSink {
public:
    explicit QuietFilter(MessageSink& next) : next_(next) {}
    void ErrorBox(std::string_view text) override { next_.ErrorBox(text); }
    void WarningBox(std::string_view text) override;
    void Note(std::string_view text) override;

private:
    MessageSink& next_;
};

}  // namespace cv3::cli
