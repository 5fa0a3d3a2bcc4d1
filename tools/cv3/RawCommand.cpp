// cv3 raw: checking an image file uploaded from the receiver (`raw check`), and making one from
// builder images (`raw upload-file`, what an upload of a receiver holding them would give).
#include "Command.h"
#include "Reports.h"
#include "JsonText.h"

#include "image/ImageLayout.h"
#include "image/RawCheck.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FileBytes.h"

#include <cstdio>
#include <string>

namespace cv3::cli::raw_command {
namespace {

// Targets for the options of `raw check`. The input name is kept as typed, since both report forms
// print it.
struct CheckOptions {
    std::string in;
    VariantOptions variant;
    bool json = false;
};

// Joins the failed checks of both images, EEPROM first, as "A at 12, B at 40". The offsets count
// from the start of the image concerned, not of the file; an empty result means that nothing
// failed.
std::string FailedChecks(const TRawCheckReport& report) {
    std::string names;
    for (const TImageReport* image : {&report.eeprom, &report.flash})
        for (const TImageCheck& c : image->Mismatches())
            names += (names.empty() ? "" : ", ") + c.name + " at " + std::to_string(c.offset);
    return names;
}

// The total over both images, used in the verdict for good and bad files alike.
std::size_t CheckCount(const TRawCheckReport& report) { return report.eeprom.checks.size() + report.flash.checks.size(); }

// The report for people: sizes and variants, the checks of each image, the counts, the favourites,
// the warnings and last the verdict. PrintJson gives the same findings to programs, so a new field
// usually belongs in both.
void PrintText(const CheckOptions& o, const TRawCheckReport& report) {
    // The first number is what the file really held: with 1000 bytes missing from 401408 it is
    // 400408.
    std::printf("%s: %zu of %zu bytes, menu variant %d, flash variant %d, %d antennas\n", o.in.c_str(),
                kUploadedImageSize - report.missing, kUploadedImageSize, o.variant.menu, o.variant.flash,
                o.variant.antennas);
    // Prints a title and then the image's description, each line indented by two blanks.
    const auto section = [](const char* title, std::size_t fileOffset, const TImageReport& image) {
        std::printf("%s at file offset %zu:\n", title, fileOffset);
        std::string lines = image.Describe();
        for (std::size_t start = 0; start < lines.size();) {
            // Counts on every line of Describe() ending in a newline. Without the last one, end
            // would be npos and end + 1 would wrap to 0, starting the text over. An empty
            // description skips the loop.
            const std::size_t end = lines.find('\n', start);
            std::printf("  %s\n", lines.substr(start, end - start).c_str());
            start = end + 1;
        }
    };
    section("EEPROM image", report.eepromFileOffset, report.eeprom);
    section("flash service image", report.flashFileOffset, report.flash);
    std::printf("services: %d TV, %d radio; transport streams: %d; providers: %d; networks: %d\n", report.tvServices,
                report.radioServices, report.transportStreams, report.providers, report.networks);
    std::printf("favourites:");
    // Separators go in front of each item but the first. Groups {1, 2} and {} print as
    // "favourites: group 0: 1, 2; group 1:", so an empty group still shows its number.
    for (std::size_t g = 0; g < report.favorites.size(); ++g) {
        std::printf("%s group %zu:", g == 0 ? "" : ";", g);
        for (std::size_t l = 0; l < report.favorites[g].size(); ++l)
            std::printf("%s %u", l == 0 ? "" : ",", unsigned{report.favorites[g][l]});
    }
    std::printf("\n");
    // Notes are shown as warnings and do not enter the verdict; RunCheck lets them affect the exit
    // code under --strict.
    for (const std::string& note : report.notes) std::printf("warning: %s\n", note.c_str());
    if (report.ok())
        std::printf("verdict: ok, all %zu checks pass\n", CheckCount(report));
    else
        std::printf("verdict: BAD, %zu of %zu checks fail: %s (receivers may keep stale checksums; do not trust "
                    "this file blindly)\n",
                    report.eeprom.Mismatches().size() + report.flash.Mismatches().size(), CheckCount(report),
                    FailedChecks(report).c_str());
}

// One image as a JSON object. Each check carries its offset twice: within the image, and within
// the file as the sum with fileOffset, so an image at 8192 with a check at 16 gives 8208.
std::string JsonChecks(const TImageReport& image, std::size_t fileOffset) {
    std::string out = "{\"file_offset\": " + std::to_string(fileOffset) + ", \"checks\": [";
    for (std::size_t i = 0; i < image.checks.size(); ++i) {
        const TImageCheck& c = image.checks[i];
        // The comma comes before each entry but the first, so an image without checks yields a
        // valid empty array. The std::string is needed because two plain literals cannot be joined
        // with +.
        out += (i ? ", " : "") + std::string("{\"name\": ") + JsonString(c.name) +
               ", \"offset\": " + std::to_string(c.offset) + ", \"file_offset\": " + std::to_string(fileOffset + c.offset) +
               ", \"stored\": " + std::to_string(c.stored) + ", \"expected\": " + std::to_string(c.expected) +
               ", \"ok\": " + (c.ok() ? "true" : "false") + "}";
    }
    return out + "]}";
}

// Builds the entire object before printing it in one call. Texts from outside, such as the file
// name and the notes, go through JsonString; numbers and the fixed keys need no escaping.
void PrintJson(const CheckOptions& o, const TRawCheckReport& report) {
    std::string out = "{\"file\": " + JsonString(o.in) + ", \"size\": " + std::to_string(kUploadedImageSize - report.missing) +
                      ", \"missing\": " + std::to_string(report.missing) + ", \"menu\": " + std::to_string(o.variant.menu) +
                      ", \"flash\": " + std::to_string(o.variant.flash) + ", \"antennas\": " +
                      std::to_string(o.variant.antennas);
    out += ", \"eeprom\": " + JsonChecks(report.eeprom, report.eepromFileOffset);
    out += ", \"service\": " + JsonChecks(report.flash, report.flashFileOffset);
    out += ", \"counts\": {\"tv_services\": " + std::to_string(report.tvServices) +
           ", \"radio_services\": " + std::to_string(report.radioServices) +
           ", \"transport_streams\": " + std::to_string(report.transportStreams) +
           ", \"providers\": " + std::to_string(report.providers) + ", \"networks\": " + std::to_string(report.networks) +
           ", \"favourites\": [";
    // Favourites become an array of arrays, the position being the group number: {5, 6} and {}
    // give [5, 6], []. Empty groups must stay, or later ones would shift.
    for (std::size_t g = 0; g < report.favorites.size(); ++g) {
        out += g ? ", [" : "[";
        for (std::size_t l = 0; l < report.favorites[g].size(); ++l)
            out += (l ? ", " : "") + std::to_string(report.favorites[g][l]);
        out += "]";
    }
    // Closes the favourites array and the counts object before the notes begin.
    out += "]}, \"notes\": [";
    for (std::size_t i = 0; i < report.notes.size(); ++i) out += (i ? ", " : "") + JsonString(report.notes[i]);
    out += std::string("], \"ok\": ") + (report.ok() ? "true" : "false") + "}\n";
    std::fputs(out.c_str(), stdout);
}

// Both report forms work from the same TRawCheckReport, so --json changes the output but not the
// exit code.
void RunCheck(const CheckOptions& o) {
    RequireReadable(o.in);
    const TDefineValues define = SetupDefineValue(o.variant.FlashType());
    const TRawCheckReport report =
        CheckUploadedImage(LoadUploadedImage(o.in, define), o.variant.MenuType(), define, o.variant.LastAntenna());
    if (o.json)
        PrintJson(o, report);
    else
        PrintText(o, report);
    // A failed check sets the failure code in any case, a note only with --strict. The code is set
    // after printing rather than thrown, so the report is complete either way.
    if (!report.ok() || (o.variant.strict && !report.notes.empty())) SetExitCode(kExitFailed);
}

struct UploadFileOptions {
    std::string config;
    std::string service;
    std::string out;
    int flash = 0;
    bool force = false;
};

// Tests both inputs and the output place first, so a wrong name is reported before any image is
// read.
void RunUploadFile(const UploadFileOptions& o) {
    RequireReadable(o.config);
    RequireReadable(o.service);
    RequireOutputDirectory(o.out);
    RefuseExisting(o.out, o.force);
    // The cast loses nothing because the Range check in Setup admits 0 to 255 only; 256 would turn
    // into 0.
    const TDefineValues define = SetupDefineValue(static_cast<std::uint8_t>(o.flash));
    // Both files are read and joined as arguments, before the write starts, so a failure there
    // leaves an existing output file as it was.
    WriteFileAtomically(o.out, MakeUploadedImage(ReadFileBytes(o.config, kUploadedImageSize), ReadFileBytes(o.service, kUploadedImageSize), define));
    Report("%s: upload file of %zu bytes\n", o.out.c_str(), kUploadedImageSize);
}

// Each subcommand has its own options object, kept alive by the copy of the pointer in its
// callback. `cv3 raw` by itself is refused, as one of the two must be chosen.
void Setup(CLI::App& tool) {
    auto* raw = tool.add_subcommand("raw", "image files uploaded from the receiver");
    raw->require_subcommand(1);

    auto check = std::make_shared<CheckOptions>();
    auto* checkCommand = raw->add_subcommand("check", "verify the checksums of an uploaded image file and count what it holds");
    checkCommand->add_option("IN", check->in, "uploaded image file (401408 bytes)")->required();
    check->variant.AddTo(*checkCommand, true, false);
    checkCommand->add_flag("--json", check->json, "print the report as one JSON object");
    checkCommand->footer("Exits 1 when any check fails, and with --strict also when a count had to be clamped. Receivers are known to keep stale checksums, so the file is "
                         "only reported, never changed; docs/command-line.md describes the report and its JSON keys.");
    checkCommand->callback([check] { RunCheck(*check); });

    auto upload = std::make_shared<UploadFileOptions>();
    auto* uploadCommand = raw->add_subcommand("upload-file", "make an uploaded image file from builder images");
    uploadCommand->add_option("CONFIG", upload->config, "EEPROM configuration image (Config.raw)")->required();
    uploadCommand->add_option("SERVICE", upload->service, "flash service image (Service.raw)")->required();
    uploadCommand->add_option("OUT", upload->out, "upload file to write")->required();
    uploadCommand->add_option("--flash", upload->flash, "flash layout variant, 0-7")->required()->check(CLI::Range(0, 255));
    AddForce(*uploadCommand, upload->force);
    uploadCommand->callback([upload] { RunUploadFile(*upload); });
}

// Nothing else in this namespace has external linkage, so handing Setup over here is what connects
// the command to the tool.
const Registrar registrar(41, "raw", Setup);

}  // namespace
}  // namespace cv3::cli::raw_command
