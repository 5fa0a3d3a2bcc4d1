// cv3 upload: the receiver's EEPROM block and flash service area into an uploaded-image file.
#include "Command.h"
#include "Reports.h"
#include "TransferRun.h"

#include "gui/Windows.h"
#include "image/DefineValues.h"
#include "image/RawCheck.h"

#include <cstdio>

namespace cv3::cli::upload_command {
namespace {

// `verify` has no option of its own: the callback in Setup derives it from the presence of --menu.
struct Options {
    std::string out;
    TransferOptions line;
    VariantOptions variant;
    bool verify = false;
    bool force = false;
    long timeoutMs = 10000;
};

// The line carries no checksum; the images' own checksums tell whether the data came through whole.
// Receivers may hold stale ones, so a failure is a warning, not an error.
void Verify(const Options& o) {
    // The layout values from the flash variant serve both loading the file and checking it, so the
    // two steps agree on where things are.
    const TDefineValues define = SetupDefineValue(o.variant.FlashType());
    const TRawCheckReport report =
        CheckUploadedImage(LoadUploadedImage(o.out, define), o.variant.MenuType(), define, o.variant.LastAntenna());
    if (report.ok()) {
        Report("%s: checksums of both images verified\n", o.out.c_str());
        return;
    }
    std::string failed;
    // Collects the failed checks of both images into one comma-separated list, the EEPROM's names
    // first.
    for (const TImageReport* image : {&report.eeprom, &report.flash})
        for (const TImageCheck& c : image->Mismatches()) failed += (failed.empty() ? "" : ", ") + c.name;
    Warn(o.out + ": checksum check failed (" + failed +
         "); the receiver may keep stale checksums, see cv3 raw check");
}

void Run(const Options& o) {
    // Both checks of the output path come before the dialog is made, so a refusal costs no time on
    // the serial line.
    RequireOutputDirectory(o.out);
    RefuseExisting(o.out, o.force);
    o.line.Prepare();
    UploadDialog dialog;
    o.line.Apply(dialog);
    dialog.SetFileName(o.out);
    dialog.SetTimeout(std::chrono::milliseconds(o.timeoutMs));
    // The function is called only with --gui. The image size is what turns the percentage into
    // bytes for the rate and the time left.
    const TransferOutcome outcome = RunTransfer(dialog, o.line, kUploadImageSize, [&dialog] { return RequireWindows().ShowTransferWindow(dialog); });
    // A cancel can arrive when the file has already been written, so the message depends on
    // ImageWritten and not on the state alone.
    EndUnlessCompleted(outcome, dialog.ImageWritten() ? o.out + " is complete" : "nothing was written");
    // Reached with another state after a cancel, since EndUnlessCompleted throws only for
    // failures; without this return the success report would follow.
    if (outcome.state != TransferOutcome::State::Completed) return;
    Report("%s: %d bytes uploaded\n", o.out.c_str(), kUploadImageSize);
    if (o.verify) Verify(o);
}

void Setup(CLI::App& tool) {
    auto options = std::make_shared<Options>();
    auto* command = tool.add_subcommand(
        "upload", "receiver → PC: fetch the receiver's memory over the serial line into an uploaded-image file "
                  "(401408 bytes)");
    command->add_option("OUT", options->out, "uploaded-image file to write (for cv3 raw2tnf)")->required();
    options->line.AddTo(*command);
    auto* menu = command->add_option("--menu", options->variant.menu,
                                     "with --flash: verify the images' checksums for these variants afterwards")
                     ->check(CLI::Range(0, 255));
    auto* flash = command->add_option("--flash", options->variant.flash, "flash layout variant, 0-7, for the check")
                      ->check(CLI::Range(0, 255));
    // Each option needs the other, so CLI11 rejects one given alone and the callback can test
    // --menu for both.
    menu->needs(flash);
    flash->needs(menu);
    command->add_option("--antennas", options->variant.antennas, "antenna slots of the receiver, for the check")
        ->check(CLI::IsMember({16, 32}))
        ->capture_default_str();
    command->add_option("--timeout-ms", options->timeoutMs,
                        "the PC's time-out before it asks again (10000; smaller values are for tests)")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    AddForce(*command, options->force);
    command->callback([options, menu] {
        // Counts occurrences because 0 is a valid menu variant, so the value could not tell
        // whether the option was given.
        options->verify = menu->count() > 0;
        Run(*options);
    });
}

const Registrar registrar(71, "upload", Setup);

}  // namespace
}  // namespace cv3::cli::upload_command
