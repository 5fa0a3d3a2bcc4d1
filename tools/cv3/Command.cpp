/*
 * Collects the subcommands' setup functions, runs those a command line may need, and supplies the
 * option groups and file checks that commands share. Registrar objects append to one list, which
 * RegisterAll later sorts and applies to the tool. The option structs bind their own fields to
 * CLI11, so values arrive during parsing and the objects must outlive it. Two process-wide
 * variables carry state between calls: the exit code, and the backup switch that AddForce sets and
 * RefuseExisting reads.
 */
#include "Command.h"
#include "Reports.h"

#include "gui/Windows.h"
#include "image/MenuLayout.h"
#include "toolkit/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace cv3::cli {

namespace {

struct Registered {
    int order;
    const char* name;  // null: always set up
    Setup setup;
};

// The list is a static inside the function because registrars in other source files may run before
// this file's own globals are constructed; the first call creates it.
std::vector<Registered>& Setups() {
    static std::vector<Registered> setups;
    return setups;
}

// Decimal or 0x-hexadecimal within 32 bits; nothing otherwise.
std::optional<std::uint32_t> ParseSystemId(const std::string& text) {
    // A bare "0x" is too short to count as hexadecimal, so it is parsed as decimal, stops at the x
    // and is refused.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(digits, &end, hex ? 16 : 10);
    // A leading sign is refused because strtoull accepts one and would wrap a negative number.
    // "0x1F" gives 31; "4294967296" is one above the 32-bit range and gives nothing.
    if (text.empty() || *digits == '\0' || *digits == '-' || *digits == '+' || *end != '\0' || errno == ERANGE ||
        value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// The flash code every code above 7 acts as (image/DefineValues.h).
constexpr int kFlashOtherCodesActAs = 1;

std::string FileFailureText(const std::string& file, const std::string& message, int line) {
    return file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + message;
}

int g_exitCode = kExitOk;
bool g_backup = false;

}  // namespace

// With menu 9 and flash 8 both parts appear, joined by "; ". The menu part asks MenuLayout which
// variant applies, while the flash part relies on kFlashOtherCodesActAs, which has to agree with
// SetupDefineValue.
std::string UnknownCodes(const VariantOptions& v) {
    std::string text;
    if (v.menu > 6)
        text = "--menu " + std::to_string(v.menu) + " is no menu variant of the receiver family (0-6): it acts as menu variant " +
               std::to_string(MenuLayout(v.MenuType()).variant);
    if (v.flash > 7)
        text += (text.empty() ? "" : "; ") + std::string("--flash ") + std::to_string(v.flash) +
                " is no flash variant of the receiver family (0-7): it acts as flash variant " +
                std::to_string(kFlashOtherCodesActAs);
    return text;
}

Registrar::Registrar(int order, const char* name, Setup setup) { Setups().push_back({order, name, setup}); }

Registrar::Registrar(int order, Setup setup) { Setups().push_back({order, nullptr, setup}); }

void RegisterAll(CLI::App& tool, const std::vector<std::string>& args) {
    // Sorting works on a copy, so the registry keeps its registration order; the stable sort also
    // keeps that order among entries with equal numbers.
    auto setups = Setups();
    std::stable_sort(setups.begin(), setups.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    // The top level takes no option with a value, so its first word is the subcommand.
    const auto word = std::find_if(args.begin(), args.end(), [](const std::string& a) { return a.empty() || a[0] != '-'; });
    const bool help = std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "-h" || a.starts_with("--help"); });
    const bool named = word != args.end() && std::any_of(setups.begin(), setups.end(), [&](const Registered& r) {
                           return r.name != nullptr && *word == r.name;
                       });
    // Several entries may share a name, and naming it sets them all up in order, so a group has to
    // sort before the setups that add to it. With no word and no help request, only the unnamed
    // entries run.
    for (const Registered& r : setups) {
        // A word that names no subcommand gets its did-you-mean from all of them.
        const bool needed = r.name == nullptr || help || (word != args.end() && (!named || *word == r.name));
        if (needed) r.setup(tool);
    }
}

void SetExitCode(int code) { g_exitCode = code; }
int ExitCodeSet() { return g_exitCode; }

gui::Windows& RequireWindows() {
    gui::Windows* windows = gui::UseWindows("cv3");
    if (!windows) throw Failure(std::string("--gui: ") + gui::NoWindowsReason());
    return *windows;
}

// CLI11 keeps references to these fields and the callback keeps this pointer, so the object must
// stay at its address until parsing is over.
void VariantOptions::AddTo(CLI::App& command, bool required, bool withSystemId) {
    auto* m = command.add_option("--menu", menu, "menu (EEPROM layout) variant, 0-6; other codes act as 3")
                  ->check(CLI::Range(0, 255));
    auto* f = command.add_option("--flash", flash, "flash layout variant, 0-7; other codes act as 1")
                  ->check(CLI::Range(0, 255));
    if (required) {
        m->required();
        f->required();
    }
    command.add_option("--antennas", antennas, "antenna slots of the receiver")
        ->check(CLI::IsMember({16, 32}))
        ->capture_default_str();
    command.add_flag("--strict", strict,
                     "fail (exit 1) where cv3 would warn: an undefined variant code, services left out, clamped counts");
    // The check waits for the end of parsing because it needs both codes and the strict flag,
    // which may come in any order.
    command.parse_complete_callback([this] {
        const std::string unknown = UnknownCodes(*this);
        if (unknown.empty()) return;
        if (strict) throw Failure(unknown + " (--strict)");
        Warn(unknown);
    });
    if (withSystemId)
        command.add_option("--system-id", systemId, "receiver system identifier, decimal or 0x-hex")
            ->capture_default_str()
            ->check(CLI::Validator(
                [](const std::string& text) {
                    return ParseSystemId(text) ? std::string() : "not a 32-bit number (decimal or 0x-hex): " + text;
                },
                "ID"));
}

void ConversionOptions::AddTo(CLI::App& command, const std::string& inHelp, const std::string& outHelp,
                              bool withSystemId) {
    command.add_option("IN", in, inHelp)->required();
    command.add_option("OUT", out, outHelp)->required();
    variant.AddTo(command, true, withSystemId);
    AddForce(command, force);
}

// The input and the directory are checked first because RefuseExisting can also record the output
// for backup or protection, which should not happen for a command that fails here.
void ConversionOptions::Check() const {
    RequireReadable(in);
    RequireOutputDirectory(out);
    RefuseExisting(out, force);
}

// The validator has already refused text that does not parse, so the fallback to 0 matters only
// for a value set by other code.
std::uint32_t VariantOptions::SystemId() const { return ParseSystemId(systemId).value_or(0); }

FileFailure::FileFailure(const std::string& file, const std::string& message, int line)
    : Failure(FileFailureText(file, message, line)) {}

void RequireReadable(const std::string& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // Directories are caught before fopen, since on POSIX systems opening one for reading can
    // succeed and the error would show only at the first read. A missing file passes both status
    // tests and gets its reason from fopen.
    if (std::filesystem::is_directory(status)) throw FileFailure(file, std::strerror(EISDIR));
    // Opening a FIFO would wait for its writer; the command reads it and says what it finds.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return;
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) throw FileFailure(file, std::strerror(errno));
    std::fclose(stream);
}

void RequireOutputDirectory(const std::filesystem::path& output) {
    const std::filesystem::path parent = output.parent_path();
    std::error_code ec;
    // A bare file name has an empty parent, meaning the current directory, and passes.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        throw FileFailure(output.string(), std::strerror(std::filesystem::exists(parent, ec) ? ENOTDIR : ENOENT));
}

void RefuseExisting(const std::filesystem::path& output, bool force) {
    if (WrittenInPlace(output)) return;  // nothing there is overwritten
    // This comes before the force test, so --backup permits replacement without --force and still
    // makes the backup when both are given.
    if (g_backup) {
        BackUpExisting(output);
        return;
    }
    if (force) return;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as an existing output and is
    // refused too.
    if (std::filesystem::exists(std::filesystem::symlink_status(output, ec)))
        throw Failure(output.string() + " already exists (use --force to overwrite it)");
    KeepExisting(output);
}

// The flag writes through the reference during parsing, so the caller's variable must still exist
// then. The backup choice has no such variable and holds for every output of the process.
void AddForce(CLI::App& command, bool& force, const char* help) {
    command.add_flag("-f,--force", force, help);
    command.add_flag_callback("--backup", [] { g_backup = true; },
                              "replace as --force does, but keep each replaced file as NAME~");
}

}  // namespace cv3::cli
