/*
 * Fits CLI11's help output to a fixed width by wrapping each text before, or after, the base
 * formatter has handled it. The overrides pass descriptions and footers through WrapText, which
 * splits at existing newlines and leaves each line to WrapLine. Texts that stand beside a name get
 * the narrower DescriptionWidth, the others the full kHelpColumns.
 */
#include "HelpFormatter.h"

#include <sstream>
#include <string>

namespace cv3::cli {

namespace {

// Characters, not bytes: a UTF-8 sequence ("→") takes one column.
std::size_t Columns(std::string_view text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "→" is E2 86 92: only
    // E2 adds one.
    std::size_t columns = 0;
    for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

// Greedy filling: with width 5, "aa bb cc" gives "aa bb" (2 + 1 + 2 = 5 fits) and then "cc" (5 + 1
// + 2 = 8 does not).
std::string WrapLine(std::string_view line, std::size_t width) {
    std::string out, current;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::string_view word = line.substr(start, space == std::string_view::npos ? line.npos : space - start);
        // The break needs a non-empty current, so an overlong word at the start of a line causes
        // no blank line before it. Leading spaces yield empty words and disappear.
        if (!current.empty() && Columns(current) + 1 + Columns(word) > width) {
            out += current + "\n";
            current.clear();
        } else if (!current.empty()) {
            current += ' ';
        }
        current += word;
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return out + current;
}

}  // namespace

// Newlines already in the text are kept, a final one included: the empty rest after it is wrapped
// to an empty string.
std::string WrapText(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out += WrapLine(text.substr(start, end == std::string_view::npos ? text.npos : end - start), width);
        if (end == std::string_view::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

std::size_t HelpFormatter::DescriptionWidth() const {
    // Comparing by addition avoids an unsigned subtraction below zero. A name column of 30 leaves
    // 50; from 60 upwards the result stays at 20.
    return kHelpColumns > column_width_ + 20 ? kHelpColumns - column_width_ : 20;
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    return WrapText(CLI::Formatter::make_description(app), kHelpColumns);
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
    const std::string footer = app->get_footer();
    // An empty footer stays empty, so commands without one get no stray blank line.
    return footer.empty() ? footer : WrapText(footer, kHelpColumns) + "\n";
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_display_name(true), WrapText(sub->get_description(), DescriptionWidth()),
                             column_width_);
    return out.str();
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
    return WrapText(option->get_description(), DescriptionWidth());
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    std::string opts = CLI::Formatter::make_option_opts(option);
    // The base formatter appends the count as " x 2". It is cut only when the type name contains a
    // space, as in "MENU FLASH"; a plain "N x 2" keeps it.
    const std::string count = " x " + std::to_string(option->get_expected());
    const std::size_t at = opts.find(count);
    if (option->get_type_name().find(' ') != std::string::npos && at != std::string::npos) opts.erase(at, count.size());
    return opts;
}

}  // namespace cv3::cli
