/*
 * Walks the command line down the tree of registered subcommands and, at the first word that fits
 * nowhere, builds a one-line message with the nearest known spelling. UnknownWordHint keeps track
 * of the subcommand reached so far, so a word is judged only against the names valid at that
 * point. Those names go to Hint, which adds the subcommand path and has Closest rank them by
 * EditDistance. An empty string means there is nothing to report, at each level.
 */
#include "UsageHint.h"

#include <algorithm>
#include <limits>

namespace cv3::cli {

namespace {

// The candidate closest to `word`, or "" when none is close enough to be a slip of the fingers.
std::string Closest(std::string_view word, const std::vector<std::string>& candidates) {
    std::string best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(word, candidate);
        // Strictly less, so the earliest registered candidate wins a tie.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // A third of the shorter word may differ, but at least one edit: "uplaod" against "upload"
    // allows 6 / 3 = 2 and needs 1. With no candidates the distance stays at its maximum and the
    // result is empty.
    const std::size_t tolerated = std::max<std::size_t>(1, std::min(word.size(), best.size()) / 3);
    return bestDistance <= tolerated ? best : "";
}

std::string Hint(const CLI::App& app, const std::string& kind, const std::string& word,
                 const std::vector<std::string>& candidates) {
    std::string where;
    // Climbs to the root but leaves its name out, putting each parent in front: "check", then "tnf
    // check".
    for (const CLI::App* a = &app; a->get_parent() != nullptr; a = a->get_parent())
        where = a->get_name() + (where.empty() ? "" : " " + where);
    std::string text = (where.empty() ? "" : where + ": ") + "unknown " + kind + " \"" + word + "\"";
    const std::string closest = Closest(word, candidates);
    if (!closest.empty()) text += "; did you mean \"" + closest + "\"?";
    return text;
}

std::vector<std::string> LongOptionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

std::vector<std::string> SubcommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    // The filter accepts everything because the overload without one lists only subcommands
    // already parsed.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(sub->get_name());
    return names;
}

bool HasOperands(const CLI::App& app) {
    const auto options = app.get_options();
    return std::any_of(options.begin(), options.end(), [](const CLI::Option* o) { return o->get_positional(); });
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Optimal string alignment: three rows of the distance table suffice.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // A swap of neighbours costs one edit on top of the row two back, which is why
            // `before` is kept.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Rotates the rows; `current` ends up with the oldest one, which the next pass overwrites.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

std::string UnknownWordHint(const CLI::App& tool, const std::vector<std::string>& args) {
    const CLI::App* app = &tool;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") return "";
        if (arg.size() > 1 && arg[0] == '-') {
            const bool isLong = arg[1] == '-';
            // "--out=x" is looked up as "--out", and "-ofile" as "-o".
            const std::string name = isLong ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
            const CLI::Option* option = app->get_option_no_throw(name);
            if (option == nullptr)
                return isLong ? Hint(*app, "option", name, LongOptionNames(*app)) : "";
            const bool valueAttached = isLong ? name.size() < arg.size() : arg.size() > 2;
            // The next word is this option's value, so it must not be judged as a subcommand.
            if (option->get_type_size_max() > 0 && !valueAttached) ++i;
            continue;
        }
        const auto subcommands = SubcommandNames(*app);
        if (std::find(subcommands.begin(), subcommands.end(), arg) != subcommands.end()) {
            app = app->get_subcommand(arg);
            continue;
        }
        // Where operands are accepted, or no subcommands exist, a stray word may be legitimate and
        // the scan goes on.
        if (!subcommands.empty() && !HasOperands(*app)) return Hint(*app, "subcommand", arg, subcommands);
    }
    return "";
}

}  // namespace cv3::cli
