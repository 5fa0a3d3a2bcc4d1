// cv3's --help text, wrapped to 80 columns like the help of the system's own tools.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace cv3::cli {

inline constexpr std::size_t kHelpColumns = 80;

// `text` with each of its lines broken at spaces so that none is wider than `width` characters
// (a single word wider than that stays whole).
std::string WrapText(std::string_view text, std::size_t width);

// The descriptions of options and subcommands wrapped within the columns beside their names, the
// description and footer of a command within kHelpColumns.
class HelpFormatter final : public CLI::Formatter {
public:
    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    std::string make_option_desc(const CLI::Option* option) const override;
    // An option whose value name already names each of its values ("MENU FLASH") without " x 2".
    std::string make_option_opts(const CLI::Option* option) const override;

private:
    std::size_t DescriptionWidth() const;
};

}  // namespace cv3::cli
