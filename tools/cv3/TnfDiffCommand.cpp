// cv3 tnf diff: two channel lists compared record by record (channel/TnfDiff.h), optionally against
// what a trip through the receiver makes of the first one (convert/RoundTrip.h). Like diff and cmp it
// exits 0 when the lists are the same, 1 when they differ and 2 when it could not compare them, so
// that a script can tell a difference from a missing file.
#include "ChannelListInput.h"
#include "Command.h"
#include "JsonText.h"

#include "channel/TnfDiff.h"
#include "convert/RoundTrip.h"
#include "toolkit/Messages.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cv3::cli::tnf_diff_command {
namespace {

struct DiffOptions {
    std::string before;
    std::string after;
    // Holds no value or exactly two, as the option expects two; the code that finds it filled
    // reads both elements without another check.
    std::vector<int> roundTrip;  // MENU FLASH, or empty
    int antennas = 32;
    bool json = false;
    bool showExpected = false;
};

// The trip is simulated: the builder's warning about services left out and the reader's notes are
// what the comparison reports, not messages of their own.
class QuietSink final : public MessageSink {
public:
    void ErrorBox(std::string_view) override {}
    void WarningBox(std::string_view) override {}
    void Note(std::string_view) override {}
};

// An entry of c.fields has a "value", an entry of c.changed a "before" and an "after"; both kinds
// go into one array. The text is longer than its opening bracket as soon as an entry is in it,
// which is how the second loop knows to put a comma after what the first one wrote.
std::string JsonFields(const TnfRecordChange& c) {
    std::string out = "[";
    for (const TnfField& f : c.fields)
        out += std::string(out.size() > 1 ? ", " : "") + "{\"name\": " + JsonString(f.name) +
               ", \"value\": " + JsonString(f.value) + "}";
    for (const TnfFieldChange& f : c.changed)
        out += std::string(out.size() > 1 ? ", " : "") + "{\"name\": " + JsonString(f.name) +
               ", \"before\": " + JsonString(f.before) + ", \"after\": " + JsonString(f.after) + "}";
    return out + "]";
}

std::string JsonChanges(const std::vector<TnfRecordChange>& changes) {
    std::string out = "[";
    for (const TnfRecordChange& c : changes) {
        // Any kind that is neither Added nor Removed is written as "changed".
        const char* kind = c.kind == TnfChangeKind::Added     ? "added"
                           : c.kind == TnfChangeKind::Removed ? "removed"
                                                              : "changed";
        out += std::string(out.size() > 1 ? ", " : "") + "{\"section\": " + JsonString(tnf::MarkerText(c.section)) +
               ", \"kind\": \"" + kind + "\", \"key\": " + JsonString(c.key) + ", \"fields\": " + JsonFields(c) + "}";
    }
    return out + "]";
}

// Writes the comparison as one object on one line. "expect_roundtrip" is null when no trip was
// asked for; for MENU 3 and FLASH 7 it is {"menu": 3, "flash": 7}. The expected changes are listed
// here whether or not --show-expected was given, since that option acts on the plain text only.
void PrintJson(const DiffOptions& o, const std::string& before, const std::string& after, const TnfDiff& diff) {
    std::string out = "{\"before\": " + JsonString(before) + ", \"after\": " + JsonString(after) +
                      ", \"expect_roundtrip\": " +
                      (o.roundTrip.empty() ? std::string("null")
                                           : "{\"menu\": " + std::to_string(o.roundTrip[0]) +
                                                 ", \"flash\": " + std::to_string(o.roundTrip[1]) + "}") +
                      ", \"changes\": " + JsonChanges(diff.changes) + ", \"expected\": " + JsonChanges(diff.expected) +
                      ", \"summary\": " + JsonString(TnfDiffSummary(diff)) +
                      ", \"same\": " + (diff.same() ? "true" : "false") + "}\n";
    std::fputs(out.c_str(), stdout);
}

// Loads and reads both lists, simulates the trip of the first if asked, then prints the
// differences and turns them into the exit code. A failure on the way leaves by exception, before
// anything is printed to stdout.
void Compare(const DiffOptions& o) {
    const ChannelListText beforeText = LoadChannelList(o.before);
    const ChannelListText afterText = LoadChannelList(o.after);
    const auto before = ReadChannelList(beforeText);
    const auto after = ReadChannelList(afterText);
    // Stays null without --expect-roundtrip, and is handed to the comparison as a null pointer
    // then.
    std::unique_ptr<ChannelModel> expected;
    if (!o.roundTrip.empty()) {
        // The quiet sink is in force for this block only, so messages from the comparison and the
        // output below are not swallowed. It is declared before the object that installs it and so
        // outlives it.
        QuietSink quiet;
        const ScopedMessageSink scoped(quiet);
        TReceiverVariant variant;
        // The casts lose nothing: the option accepts values from 0 to 255 only.
        variant.pMenuType = static_cast<std::uint8_t>(o.roundTrip[0]);
        variant.pFlashType = static_cast<std::uint8_t>(o.roundTrip[1]);
        // The variant takes the number of the last slot, counted from 0, not how many there are:
        // 16 slots give 15 and 32 give 31.
        variant.lastAntenna = o.antennas == 16 ? 15 : 31;
        expected = RoundTripModel(*before, variant);
    }
    const TnfDiff diff = DiffChannelModels(*before, *after, {expected.get()});
    if (o.json)
        PrintJson(o, beforeText.name, afterText.name, diff);
    else
        std::fputs(RenderTnfDiff(diff, o.showExpected).c_str(), stdout);
    // Changes that the trip explains are kept apart in diff.expected; the exit code follows the
    // same same() that the JSON prints.
    SetExitCode(diff.same() ? kExitOk : kExitFailed);
}

void Run(const DiffOptions& o) {
    // Standard input can be read to its end only once, so it cannot stand for both lists.
    if (o.before == "-" && o.after == "-") throw CLI::ValidationError("tnf diff: only one of A and B can be - (stdin)");
    // Codes that are not known are worth a warning but do not stop the comparison. They are copied
    // into a VariantOptions only because UnknownCodes takes one.
    if (o.roundTrip.size() == 2) {
        VariantOptions codes;
        codes.menu = o.roundTrip[0];
        codes.flash = o.roundTrip[1];
        if (const std::string unknown = UnknownCodes(codes); !unknown.empty())
            std::fprintf(stderr, "cv3: warning: --expect-roundtrip: %s\n", unknown.c_str());
    }
    // A file that cannot be used must not end in the exit code that means "the lists differ", so
    // this failure is caught and given its own code here. Other exceptions pass through to the
    // caller.
    try {
        Compare(o);
    } catch (const FileFailure& e) {
        // Trouble, not a difference.
        std::fprintf(stderr, "cv3: %s\n", e.what());
        SetExitCode(kExitUsage);
    }
}

// Needs the "tnf" group to exist already, as get_subcommand throws when it finds no such name.
void Setup(CLI::App& tool) {
    CLI::App* tnf = tool.get_subcommand("tnf");
    auto* command = tnf->add_subcommand("diff", "compare two channel lists by section and record, not by line");
    auto options = std::make_shared<DiffOptions>();
    command->add_option("A", options->before, "the first TNF file (- for stdin)")->required();
    command->add_option("B", options->after, "the second TNF file (- for stdin)")->required();
    auto* roundTrip =
        command
            ->add_option("--expect-roundtrip", options->roundTrip,
                         "B came from A through the receiver's images for menu variant MENU and flash variant FLASH: "
                         "hide the changes that trip makes by design")
            ->expected(2)
            ->type_name("MENU FLASH")
            ->check(CLI::Range(0, 255).description(""));
    // Refused without --expect-roundtrip, because the number of slots matters only to the
    // simulated trip.
    command->add_option("--antennas", options->antennas, "with --expect-roundtrip, the receiver's antenna slots")
        ->check(CLI::IsMember({16, 32}))
        ->capture_default_str()
        ->needs(roundTrip);
    command->add_flag("--show-expected", options->showExpected,
                      "with --expect-roundtrip, list the expected changes too instead of counting them");
    command->add_flag("--json", options->json, "print the comparison as one JSON object");
    command->footer(
        "Records are matched by key: services by service id and transport stream, transport streams "
        "by original network id and transport stream id, networks and providers by name, antennas by "
        "slot. Exits 0 when the lists are the same (beyond the expected changes), 1 when they differ, "
        "2 when they could not be compared.");
    // The callback holds a share of the options, which keeps them alive after Setup has returned.
    command->callback([options] { Run(*options); });
}

// After the tnf group itself.
const Registrar registrar(11, "tnf", Setup);

}  // namespace
}  // namespace cv3::cli::tnf_diff_command
