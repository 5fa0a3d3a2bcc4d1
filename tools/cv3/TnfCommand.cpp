// cv3 tnf check | normalize: check a TNF channel list and report what it holds, or write it back in
// the canonical form of the TNF writer.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ChannelListInput.h"
#include "Command.h"
#include "JsonText.h"
#include "channel/TnfWriter.h"

namespace cv3::cli::tnf_command {
namespace {

// Prints one aligned line for each figure, taken from the counters the model already keeps; only
// the antennas are counted here.
void PrintSummary(const ChannelModel& model) {
    const auto line = [](const char* what, const std::string& value) {
        std::printf("%-20s %s\n", what, value.c_str());
    };
    // The model has an entry for an unused antenna slot too, marked by its LNB frequency, so the
    // size of the array would not tell how many are in use.
    const auto inUse = std::count_if(model.antennas.begin(), model.antennas.end(),
                                     [](const TAntennaItem& a) { return a.dwLNBFreq != kUnusedLNBFreq; });
    line("antennas in use", std::to_string(inUse));
    line("transport streams", std::to_string(model.transportStreams.wTSNum));
    line("networks", std::to_string(model.networks.wNetworkNum));
    line("providers", std::to_string(model.providers.wProviderNum));
    line("TV services", std::to_string(model.services.wTVNum));
    line("radio services", std::to_string(model.services.wRadioNum));
    // The lists of a group share one line, their counts joined by spaces in list order: counts of
    // 12, 0 and 3 print as "12 0 3".
    for (int g = 0; g < kFavoriteGroups; ++g) {
        std::string counts;
        for (const std::uint16_t n : model.favorites.wFavNum[static_cast<std::size_t>(g)])
            counts += (counts.empty() ? "" : " ") + std::to_string(n);
        line(("favourites group " + std::to_string(g)).c_str(), counts);
    }
}

struct CheckOptions {
    std::string file;
    VariantOptions variant;
    bool json = false;
};

// Builds the whole object first and writes it with one call, on one line. Without findings the
// array is empty but still there. "ok" depends on faults alone: a warning under --strict changes
// the exit code and leaves "ok" true.
void PrintJson(const std::string& file, const std::vector<TnfFinding>& findings) {
    std::string out = "{\"file\": " + JsonString(file) + ", \"findings\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const TnfFinding& f = findings[i];
        out += std::string(i ? ", " : "") + "{\"line\": " + std::to_string(f.line) + ", \"severity\": \"" +
               (f.severity == TnfFinding::Severity::Fault ? "fault" : "warning") + "\", \"message\": " +
               JsonString(f.message) + "}";
    }
    out += std::string("], \"ok\": ") + (HasFault(findings) ? "false" : "true") + "}\n";
    std::fputs(out.c_str(), stdout);
}

// Checks the raw text of the list before anything is read into a model, since the findings must
// also cover a list that cannot be read. flashGiven tells LintLimits whether the user chose the
// flash variant or it is just the default.
void RunCheck(const CheckOptions& o, bool flashGiven) {
    const ChannelListText list = LoadChannelList(o.file);
    const auto findings = LintChannelList(list, LintLimits(o.variant, flashGiven));
    const bool fault = HasFault(findings);
    // Set before the output form is chosen, so --json and plain text end with the same exit code.
    if (fault || (o.variant.strict && !findings.empty())) SetExitCode(kExitFailed);
    if (o.json) {
        PrintJson(list.name, findings);
        return;
    }
    for (const TnfFinding& f : findings) std::printf("%s\n", FindingText(list.name, f).c_str());
    // A list with a fault may not read at all; the summary is of what a clean one holds.
    if (!fault) PrintSummary(*ReadChannelList(list));
    if (!findings.empty()) {
        const auto faults = std::count_if(findings.begin(), findings.end(),
                                          [](const TnfFinding& f) { return f.severity == TnfFinding::Severity::Fault; });
        // Every finding that is no fault counts as a warning. The size is cast to the signed type
        // count_if returns here, which is also the type %td expects.
        const auto warnings = static_cast<std::ptrdiff_t>(findings.size()) - faults;
        std::printf("%s: %td %s, %td %s\n", list.name.c_str(), faults, faults == 1 ? "fault" : "faults", warnings,
                    warnings == 1 ? "warning" : "warnings");
    }
}

void Setup(CLI::App& tool) {
    auto* tnf = tool.add_subcommand("tnf", "work with TNF channel lists");
    tnf->require_subcommand(1);

    auto* check = tnf->add_subcommand("check", "check a channel list for faults and print what it holds");
    // Static because the callback, which runs after Setup has returned, reads it.
    static CheckOptions checkOptions;
    check->add_option("FILE", checkOptions.file, "the TNF file (- for stdin)")->required();
    checkOptions.variant.AddTo(*check, false, false);
    check->add_flag("--json", checkOptions.json, "print the findings as one JSON object");
    check->footer("Exits 1 when it finds a fault (data the receiver would not get, or a file that is not what it "
                  "seems), and with --strict also for a warning; warnings name what the receiver changes by design. "
                  "With --flash it checks against that "
                  "variant's capacity. docs/command-line.md lists the findings.");
    // Whether --flash was given is known only once the words are parsed, so it is asked for inside
    // the callback.
    check->callback([check] { RunCheck(checkOptions, check->count("--flash") > 0); });

    auto* normalize =
        tnf->add_subcommand("normalize", "read a channel list and write it back in canonical form");
    static std::string in, out;
    static bool force = false, fixLineEnds = false;
    normalize->add_option("IN", in, "the TNF file to read (- for stdin)")->required();
    normalize->add_option("OUT", out, "the TNF file to write (- for stdout)")->required();
    AddForce(*normalize, force);
    normalize->add_flag("--fix-line-ends", fixLineEnds,
                        "read LF-only line ends as CR LF and drop a UTF-8 byte-order mark");
    // The input and the output are checked before the list is read, so a refused target is
    // reported without waiting for standard input.
    normalize->callback([] {
        const std::string target = out == "-" ? "/dev/stdout" : out;
        if (in != "-") RequireReadable(in);
        RequireOutputDirectory(target);
        RefuseExisting(target, force);
        // The list is read completely into the model before the target is opened for saving, so a
        // failure to read it leaves OUT as it was.
        const auto model = ReadChannelList(LoadChannelList(in), fixLineEnds);
        SaveDataFile(*model, target);
    });
}

// This Setup creates the "tnf" group. The diff and edit commands look the group up by name to hang
// their subcommands on it, so their registrars carry higher numbers, 11 and 13, and this one must
// stay below them.
const Registrar registrar(10, "tnf", Setup);

}  // namespace
}  // namespace cv3::cli::tnf_command
