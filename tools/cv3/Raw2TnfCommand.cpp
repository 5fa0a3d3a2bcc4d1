// cv3 raw2tnf: an image file uploaded from the receiver becomes a TNF channel list.
#include "Command.h"
#include "Reports.h"
#include "StandardInput.h"

#include "convert/RawToTnf.h"
#include "image/ImageLayout.h"
#include "image/RawImageReader.h"
#include "image/UploadedImage.h"
#include "toolkit/FileBytes.h"
#include "toolkit/Messages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace cv3::cli::raw2tnf_command {
namespace {

// The counts the image reader clamps to the channel list's tables, as its notes word them.
std::vector<std::string> ClampedCounts(const std::string& file, const VariantOptions& variant) {
    const TDefineValues define = SetupDefineValue(variant.FlashType());
    const UploadedImages images = SplitUploadedImage(ReadFileStart(file, kUploadedImageSize), define);
    return RawImageReader(images.flash, define).ClampNotes();
}

// The converter's notes about clamped counts become warnings (a count the image cannot mean, so
// the list may lack what the receiver holds); every other message passes on.
class ClampWarnings final : public MessageSink {
public:
    ClampWarnings(MessageSink& next, std::vector<std::string> clamped) : next_(next), clamped_(std::move(clamped)) {}
    void ErrorBox(std::string_view text) override { next_.ErrorBox(text); }
    void WarningBox(std::string_view text) override { next_.WarningBox(text); }
    void Note(std::string_view text) override {
        if (std::find(clamped_.begin(), clamped_.end(), text) != clamped_.end())
            Warn(text);
        else
            next_.Note(text);
    }

private:
    MessageSink& next_;
    std::vector<std::string> clamped_;
};

void Run(const ConversionOptions& o) {
    const InputFile in(o.in);
    const std::string out = o.out == "-" ? "/dev/stdout" : o.out;
    RequireOutputDirectory(out);
    RefuseExisting(out, o.force);
    const std::vector<std::string> clamped = ClampedCounts(in.path(), o.variant);
    ClampWarnings sink(Messages(), clamped);
    const ScopedMessageSink scoped(sink);
    const auto model =
        RawToTnf(in.path(), out, o.variant.MenuType(), o.variant.FlashType(), o.variant.AntennaFlag());
    // Written to stdout, the list must not have the report mixed into it.
    ReportTo(out == "/dev/stdout" ? stderr : stdout,
             "%s: %d TV and %d radio services, %d transport streams, %d providers, %d networks\n",
             out == "/dev/stdout" ? "stdout" : out.c_str(), model->services.wTVNum, model->services.wRadioNum,
             model->transportStreams.wTSNum, model->providers.wProviderNum, model->networks.wNetworkNum);
    if (!clamped.empty() && o.variant.strict) SetExitCode(kExitFailed);
}

void Setup(CLI::App& tool) {
    auto options = std::make_shared<ConversionOptions>();
    auto* command = tool.add_subcommand("raw2tnf", "convert an image file uploaded from the receiver into a TNF channel list");
    options->AddTo(*command, "uploaded image file (401408 bytes; - for stdin)", "TNF file to write (- for stdout)", false);
    command->footer("The variants must be the receiver's own: the image file does not say which they are. Run "
                    "`cv3 raw check` on a fresh upload first. A count the image cannot mean is clamped with a "
                    "warning; --strict makes that exit 1.");
    command->callback([options] { Run(*options); });
}

const Registrar registrar(40, "raw2tnf", Setup);

}  // namespace
}  // namespace cv3::cli::raw2tnf_command
