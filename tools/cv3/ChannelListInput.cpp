/*
 * Turns a file or standard input into a channel list's bytes, then lints those bytes or reads them
 * into a model, wording failures with the list's name. LoadChannelList comes first, and its result
 * feeds the other functions, so standard input is consumed once even when a command both checks
 * and reads it. ReadChannelList swaps in its own message sink for the length of the call.
 * RefuseFaultyList is the gate between loading and building.
 */
#include "ChannelListInput.h"

#include "Command.h"
#include "StandardInput.h"

#include "channel/TnfReader.h"
#include "image/DefineValues.h"
#include "toolkit/FileBytes.h"
#include "toolkit/Messages.h"

#include <algorithm>
#include <cstdio>

namespace cv3::cli {

namespace {

// Passes warnings and notes on; the error box of a wrong header is left to the FileFailure, which
// names the file.
class HeaderBoxToFailure final : public MessageSink {
public:
    explicit HeaderBoxToFailure(MessageSink& next) : next_(next) {}
    void ErrorBox(std::string_view) override {}
    void WarningBox(std::string_view text) override { next_.WarningBox(text); }
    void Note(std::string_view text) override { next_.Note(text); }

private:
    MessageSink& next_;
};

// The reader's message without its " (line N)" tail: the line goes in front, after the file name.
std::string WithoutLine(const EConvertError& e) {
    const std::string text = e.what();
    const std::string tail = " (line " + std::to_string(e.line()) + ")";
    return text.ends_with(tail) ? text.substr(0, text.size() - tail.size()) : text;
}

}  // namespace

ChannelListText LoadChannelList(const std::string& file) {
    if (file == "-") {
        ChannelListText list{"stdin", {}};
        // The size is tested after each piece, so an endless stream stops soon after the limit
        // instead of filling memory. A list of exactly kLargestTnfFile bytes is still accepted.
        ReadStandardInput([&list](std::string_view piece) {
            list.bytes.append(piece);
            if (list.bytes.size() > kLargestTnfFile) throw FileFailure(list.name, "larger than any channel list");
        });
        return list;
    }
    RequireReadable(file);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file, kLargestTnfFile);
    return {file, std::string(bytes.begin(), bytes.end())};
}

std::unique_ptr<ChannelModel> ReadChannelList(const ChannelListText& list, bool fixLineEnds) {
    const std::string& file = list.name;
    const std::string text = fixLineEnds ? FixLineEnds(list.bytes) : list.bytes;
    auto model = MakeChannelModel();
    // Messages() is fetched before the new sink is installed, so warnings go on to the sink in
    // force until now. The sink is declared before the scope object and therefore outlives it.
    HeaderBoxToFailure sink(Messages());
    const ScopedMessageSink scoped(sink);
    try {
        // A false result is reported as the wrong header, while a number that does not convert
        // arrives as EConvertError and keeps its line. The lint below gets the same text as the
        // reader, after any line-end fix.
        if (!DataFileToBuffer(text, *model)) {
            // The lint says why the header is not there (a byte-order mark, LF line ends).
            const auto findings = LintTnf(text, {});
            throw FileFailure(file, std::string(kCorruptDataTable) +
                                        (findings.empty() ? "" : " (" + findings.front().message + ")"));
        }
    } catch (const EConvertError& e) {
        throw FileFailure(file, WithoutLine(e), e.line());
    }
    return model;
}

TnfLintLimits LintLimits(const VariantOptions& variant, bool flashGiven) {
    if (flashGiven) {
        const TDefineValues d = SetupDefineValue(variant.FlashType());
        return {d.SlotLimit(), d.ServiceNameKept()};
    }
    TnfLintLimits limits;
    // Codes 0 to 7 are all the defined variants. The maximum starts from the default nameLength,
    // so the result cannot fall below it, and the slot limit keeps its default.
    for (int flash = 0; flash < 8; ++flash)
        limits.nameLength =
            std::max<std::size_t>(limits.nameLength, SetupDefineValue(static_cast<std::uint8_t>(flash)).ServiceNameKept());
    return limits;
}

std::vector<TnfFinding> LintChannelList(const ChannelListText& list, const TnfLintLimits& limits) {
    return LintTnf(list.bytes, limits);
}

std::string FindingText(const std::string& file, const TnfFinding& finding) {
    const char* kind = finding.severity == TnfFinding::Severity::Fault ? "fault" : "warning";
    return file + ":" + std::to_string(finding.line) + ": " + kind + ": " + finding.message;
}

void RefuseFaultyList(const ChannelListText& list, const TnfLintLimits& limits, bool force, const char* notDone,
                      const char* forced) {
    const std::string& file = list.name;
    const auto findings = LintChannelList(list, limits);
    std::size_t faults = 0;
    // Faults are printed one by one before the decision, so they are on stderr even when force
    // lets the command go on.
    for (const TnfFinding& f : findings)
        if (f.severity == TnfFinding::Severity::Fault) {
            std::fprintf(stderr, "cv3: %s\n", FindingText(file, f).c_str());
            ++faults;
        }
    if (faults > 0 && !force)
        throw FileFailure(file, std::to_string(faults) + (faults == 1 ? " fault" : " faults") +
                                    " that would lose data: " + notDone +
                                    " (cv3 tnf check FILE lists every finding; " + forced + ")");
}

}  // namespace cv3::cli
