// cv3 tnf edit: rename, delete, move, sort and order services and fill the favourite lists of a
// channel list (channel/ServiceEdit.h), the operations applied in the order given. The list is
// replaced only when every operation succeeded and the result has no fault; the first time a file is
// replaced in place, its old bytes are kept as FILE.bak. --dry-run shows what would change instead.
#include "ChannelListInput.h"
#include "Command.h"
#include "Reports.h"

#include "channel/ReferenceOrder.h"
#include "channel/ServiceEdit.h"
#include "channel/TnfDiff.h"
#include "channel/TnfReader.h"
#include "channel/TnfWriter.h"
#include "image/DefineValues.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FileBytes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cv3::cli::tnf_edit_command {
namespace {

struct EditOptions {
    std::string file;
    // Empty when FILE itself is to be replaced, "-" for standard output.
    std::string out;
    VariantOptions variant;
    bool cut = false;
    bool dryRun = false;
    bool force = false;
};

// One operation as given: its option and values.
struct Operation {
    std::string option;
    std::vector<std::string> values;
};

// The operations in the order of the command line.
std::vector<Operation> Operations(const CLI::App& command, const std::vector<CLI::Option*>& options) {
    // How many values of each option have been handed out so far. The parser keeps an option's
    // values together, however far apart they were given, so the parse order tells whose turn it
    // is and this count tells which value. For --rename 3=A --delete 5 --rename 4=B, the first
    // --rename takes value 0 and the second value 1, with the deletion between them.
    std::map<const CLI::Option*, std::size_t> used;
    std::vector<Operation> operations;
    for (const CLI::Option* option : command.parse_order()) {
        // The parse order also holds options that are no operations, such as --cut or -o.
        if (std::find(options.begin(), options.end(), option) == options.end()) continue;
        const auto width = static_cast<std::size_t>(option->get_type_size());
        const std::vector<std::string>& results = option->results();
        std::size_t& next = used[option];
        // An option of two values can stand in the parse order once per value.
        if (next >= results.size()) continue;
        Operation operation{option->get_name(), {}};
        for (std::size_t i = 0; i < width && next < results.size(); ++i) operation.values.push_back(results[next++]);
        operations.push_back(std::move(operation));
    }
    return operations;
}

FavoriteList FavoriteListOf(const std::string& text) {
    const auto list = ParseFavoriteList(text);
    if (!list) throw EditFailure("'" + text + "' is no favourite list: G/L, groups 0-1, lists 0-3");
    return *list;
}

// "G/L:SERVICES" split at the first colon.
std::pair<FavoriteList, std::string> FavoriteTarget(const std::string& value) {
    // The services may contain colons of their own, as in id:SERVICEID, so everything after the
    // first one is kept: "0/2:id:1234,7" gives list 0/2 and services "id:1234,7".
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) throw EditFailure("'" + value + "' is not G/L:SERVICES");
    return {FavoriteListOf(value.substr(0, colon)), value.substr(colon + 1)};
}

// "LEFT<separator>RIGHT", or a failure naming the form.
std::pair<std::string, std::string> Split(const std::string& value, char separator, const char* form) {
    // Only the first separator divides, so the right part may contain it again: --rename 12=A=B
    // gives service 12 the name "A=B".
    const std::size_t at = value.find(separator);
    if (at == std::string::npos) throw EditFailure("'" + value + "' is not " + form);
    return {value.substr(0, at), value.substr(at + 1)};
}

// Splits a file at its line feeds and drops every carriage return, so LF and CR LF files read
// alike. Blank lines stay in as empty strings, which keeps an index in the result in step with the
// line in the file: "a", CR LF, CR LF, "b" gives "a", "" and "b".
std::vector<std::string> LinesOf(const std::string& file) {
    RequireReadable(file);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file, kLargestTnfFile);
    std::vector<std::string> lines;
    std::string line;
    for (const std::uint8_t byte : bytes) {
        if (byte == '\n') {
            lines.push_back(std::move(line));
            // A string that was moved from has no specified content, so it is emptied before the
            // next line is gathered.
            line.clear();
        } else if (byte != '\r') {
            line += static_cast<char>(byte);
        }
    }
    // The last line may lack its line feed; a file that ends with one gets no extra empty line.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Carries out one operation and returns the line that reports it. Operations puts at least one
// value into each operation, so front() has something to return. The name room and the cut flag
// matter to --rename alone.
std::string Apply(ServiceEdit& edit, const Operation& op, std::size_t nameRoom, bool cut) {
    const std::string& value = op.values.front();
    if (op.option == "--rename") {
        const auto [service, name] = Split(value, '=', "N=NEW");
        return edit.Rename(service, name, nameRoom, cut);
    }
    if (op.option == "--delete") return edit.Delete(value);
    if (op.option == "--delete-match") return edit.DeleteMatch(value);
    if (op.option == "--move") {
        const auto [service, position] = Split(value, ':', "N:POS");
        int to = 0;
        // The whole text has to be a number that fits an int: "5x" stops before its end and is
        // refused, and so are an empty text and a number too large.
        const auto [end, error] = std::from_chars(position.data(), position.data() + position.size(), to);
        if (position.empty() || error != std::errc() || end != position.data() + position.size())
            throw EditFailure("'" + position + "' is no position");
        return edit.Move(service, to);
    }
    if (op.option == "--sort") {
        static const std::map<std::string, ServiceSortKey> keys{{"name", ServiceSortKey::Name},
                                                                  {"frequency", ServiceSortKey::Frequency},
                                                                  {"provider", ServiceSortKey::Provider},
                                                                  {"id", ServiceSortKey::Id}};
        // The lookup finds its key because the option accepts just the four names in this map; a
        // new sort key has to be added in both places.
        return edit.Sort(keys.at(value));
    }
    if (op.option == "--fav-add") {
        const auto [list, services] = FavoriteTarget(value);
        return edit.FavoriteAdd(list, services);
    }
    if (op.option == "--fav-remove") {
        const auto [list, services] = FavoriteTarget(value);
        return edit.FavoriteRemove(list, services);
    }
    if (op.option == "--fav-clear") return edit.FavoriteClear(FavoriteListOf(value));
    // Only --fav-set and --order-by get this far, the two that read a file. --fav-set has the list
    // first and the file last; --order-by has a single value, so front and back are the same file
    // name. The handler below can therefore name the right file for both.
    const std::string& file = op.values.back();
    try {
        if (op.option == "--fav-set") return edit.FavoriteSet(FavoriteListOf(value), LinesOf(file));
        // Split and joined again so that the parser sees plain LF line ends, with the line numbers
        // of the file unchanged.
        const std::vector<std::string> lines = LinesOf(value);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return edit.OrderBy(ParseReferenceList(text));
    } catch (const ListLineError& e) {
        throw FileFailure(file, std::string(e.what()) + "; nothing was changed", e.line());
    }
}

// A favourite list that the --flash variant's images do not hold is kept in the file, but a receiver
// of that variant never sees it: worth a warning when an operation fills it.
void WarnOfUnkeptList(const Operation& op, const VariantOptions& variant) {
    // Leaves --fav-add and --fav-set, the operations that put services into a list.
    if (!op.option.starts_with("--fav-") || op.option == "--fav-clear" || op.option == "--fav-remove") return;
    // G/L is three characters long, as groups and lists are single digits: "0/2:5,6" is cut to
    // "0/2". A value that is no list gives no warning here; Apply fails on it with a message of
    // its own.
    const auto list = ParseFavoriteList(op.values.front().substr(0, 3));
    const std::uint32_t kept = SetupDefineValue(variant.FlashType()).FAV_LIST_NUM;
    // Lists are numbered from 0, so with one list kept, list 0 passes and list 1 is warned of.
    if (list && static_cast<std::uint32_t>(list->list) >= kept)
        Warn(op.option + " " + op.values.front() + ": flash variant " + std::to_string(variant.flash) +
             " keeps favourite list 0 of each group only");
}

// Loads and checks the list, applies the operations in memory, checks the result, and only then
// turns to a dry run, a separate output or replacing the file. A failing operation ends the run by
// exception before anything is written.
void Run(const EditOptions& o, const std::vector<Operation>& operations, bool flashGiven) {
    // Standard input has no file that could be replaced.
    if (o.file == "-" && o.out.empty()) throw CLI::ValidationError("FILE", "- (stdin) needs -o OUT");
    const ChannelListText list = LoadChannelList(o.file);
    const TnfLintLimits limits = LintLimits(o.variant, flashGiven);
    RefuseFaultyList(list, limits, o.force, "nothing is edited", "--force edits it anyway");
    const auto model = ReadChannelList(list);
    ServiceEdit edit(*model);
    // Collected and printed after the loop, so a run that fails at its third operation does not
    // first report two changes that were never saved.
    std::vector<std::string> reports;
    for (const Operation& op : operations) {
        if (flashGiven) WarnOfUnkeptList(op, o.variant);
        try {
            reports.push_back(Apply(edit, op, limits.nameLength, o.cut));
        } catch (const EditFailure& e) {
            // An EditFailure knows only what was wrong; the list's name and the operation as it
            // was given are added here.
            throw FileFailure(list.name, op.option + " " + op.values.front() + ": " + e.what() + "; nothing was changed");
        }
    }
    const auto result = edit.Result();
    // This one text is checked, compared and written, so what was checked is exactly what ends up
    // in the file.
    const std::string text = SaveDataFile(*result);
    // What the operations did is a report, but the very thing a dry run is for; with -o - the list
    // itself goes to stdout.
    std::FILE* reportStream = o.out == "-" ? stderr : stdout;
    for (const std::string& report : reports)
        if (o.dryRun)
            std::printf("%s\n", report.c_str());
        else
            ReportTo(reportStream, "%s\n", report.c_str());
    // The result is held to the same limits as the input was. An operation can bring in a fault
    // that the input did not have, and with --force the list is written even so.
    const auto findings = LintTnf(text, limits);
    if (HasFault(findings) && !o.force) {
        for (const TnfFinding& f : findings)
            if (f.severity == TnfFinding::Severity::Fault)
                std::fprintf(stderr, "cv3: %s\n", FindingText("the edited list", f).c_str());
        throw FileFailure(list.name, "the edited list has a fault: nothing was changed");
    }
    const std::string target = o.out.empty() ? o.file : o.out == "-" ? "/dev/stdout" : o.out;
    if (o.dryRun) {
        // The comparison is by record, so a new order alone is no difference to it.
        const TnfDiff diff = DiffChannelModels(*model, *result);
        std::fputs(RenderTnfDiff(diff).c_str(), stdout);
        // With no record changed, a different text means a different order. The old model is
        // written out by the same writer for this, rather than compared through list.bytes,
        // because an input that is not in canonical form would differ in its spelling alone.
        if (diff.same() && SaveDataFile(*model) != text) std::printf("the services change their order\n");
        std::printf("%s: %s (dry run: nothing written)\n", target.c_str(),
                    text == list.bytes ? "no change" : "would change");
        return;
    }
    // With -o the list is written even when no operation changed it, since the user asked for that
    // file; FILE is left alone and no backup is made.
    if (!o.out.empty()) {
        RequireOutputDirectory(target);
        RefuseExisting(target, o.force);
        WriteFileAtomically(target, text);
        if (o.out != "-") Report("wrote %s\n", target.c_str());
        return;
    }
    // Nothing is written when the bytes are the same, so a run without effect does not use up the
    // one backup.
    if (text == list.bytes) {
        Report("%s: no change\n", target.c_str());
        return;
    }
    RefuseExisting(target, true);  // replacing FILE is the point; --backup keeps FILE~ as well
    const std::string backup = target + ".bak";
    // The status is taken without following a link, so a link at the backup's name counts as
    // existing even if it points nowhere. A backup already there is kept: it holds the list from
    // before the first edit, which a second edit must not overwrite.
    if (std::filesystem::exists(std::filesystem::symlink_status(backup))) {
        WriteFileAtomically(target, text);
        Report("wrote %s (the backup %s is kept from before)\n", target.c_str(), backup.c_str());
        return;
    }
    KeepExisting(backup);
    // These views do not own their bytes; list.bytes and text must stay unchanged until both files
    // are written.
    const std::span<const std::uint8_t> original(reinterpret_cast<const std::uint8_t*>(list.bytes.data()),
                                                 list.bytes.size());
    const std::span<const std::uint8_t> edited(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const FileContent files[] = {{backup, original}, {target, edited}};
    // Both files go into one call, so the edited list does not take its place without the backup
    // of the old one.
    WriteFilesAtomically(files);
    Report("wrote %s (the old list is %s)\n", target.c_str(), backup.c_str());
}

// Options and operations are static because the callback uses them after Setup has returned. The
// "tnf" group must exist before this runs.
void Setup(CLI::App& tool) {
    CLI::App* tnf = tool.get_subcommand("tnf");
    auto* command = tnf->add_subcommand("edit", "rename, delete, move and sort services and fill favourite lists");
    static EditOptions options;
    command->add_option("FILE", options.file, "the TNF file to edit (replaced unless -o)")->required();
    command->add_option("-o,--output", options.out, "write the edited list to OUT (- for stdout) instead");
    options.variant.AddTo(*command, false, false);
    static std::vector<CLI::Option*> operations;
    // Adds an option and enters it in the list of operations, which is how Operations recognises
    // it; a new operation also needs its branch in Apply. width is the number of values one use
    // takes.
    const auto operation = [&](const char* name, const char* value, const char* help, int width = 1) {
        auto* option = command->add_option(name)->description(help)->type_name(value)->type_size(width)->expected(1);
        // Lets an operation be given several times with all its values kept; by default the parser
        // refuses an option of one value that is repeated.
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        operations.push_back(option);
        return option;
    };
    operation("--rename", "N=NEW", "rename service N (checked against the receiver's name field)");
    operation("--delete", "N[,N...]", "delete services");
    operation("--delete-match", "TEXT", "delete every service whose name contains TEXT (letters without case)");
    operation("--move", "N:POS", "move service N to number POS (among the services of its kind)");
    operation("--sort", "KEY", "sort the TV and the radio services, stably, by KEY")
        ->check(CLI::IsMember({"name", "frequency", "provider", "id"}));
    operation("--fav-add", "G/L:N[,N...]", "add services to favourite list G/L (group 0-1, list 0-3)");
    operation("--fav-remove", "G/L:N[,N...]", "remove services from favourite list G/L");
    operation("--fav-clear", "G/L", "empty favourite list G/L");
    operation("--fav-set", "G/L FILE", "make favourite list G/L the services of FILE (one a line: number, id or name)",
              2);
    operation("--order-by", "REFERENCE", "order services by a number;name;network-ts-service reference list");
    command->add_flag("--cut", options.cut, "cut a new name that is too long for the name field instead of failing");
    command->add_flag("--dry-run", options.dryRun, "print what would change and write nothing");
    AddForce(*command, options.force, "overwrite OUT if it exists; edit a list with faults");
    command->footer("Services are N, their number in cv3 tnf list, or id:SERVICEID. Operations apply in the order "
                    "given, each to the list the ones before left. The name field is the --flash variant's, else the "
                    "longest of any variant. docs/editing.md has a worked example.");
    // The order of the operations can be worked out only after parsing, so it is done when the
    // callback runs.
    command->callback([command] { Run(options, Operations(*command, operations), command->count("--flash") > 0); });
}

const Registrar registrar(13, "tnf", Setup);

}  // namespace
}  // namespace cv3::cli::tnf_edit_command
