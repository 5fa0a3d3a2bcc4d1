// How cv3's subcommands plug into the tool, and the conventions they share.
//
// Each subcommand lives in its own file, its own names in the namespace cv3::cli::<name>_command (the
// tool's files compile as one unit), and registers itself with a static `Registrar`; main() adds
// them in order, and of those registered by name only the ones the command line may need: setting up
// every subcommand's options is most of cv3's start-up. A subcommand reports failure by throwing
// (`Failure` or any std::exception): main() prints "cv3: error: <message>" (for a `FileFailure`,
// "cv3: FILE: <message>") and exits 1. A usage error prints "cv3: <message>" and exits 2. Reports go
// to stdout; errors, warnings and progress go to stderr.
#pragma once

#include <CLI/CLI.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv3::gui {
class Windows;
}

namespace cv3::cli {

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitInterrupted = 130 };

// Adds one subcommand (or a group of them) to the tool. `order` sorts the help listing.
using Setup = void (*)(CLI::App& tool);
struct Registrar {
    // The subcommand (or group) `name`, or one that `setup` adds to that group: set up when the
    // command line names it, names no subcommand registered by name, or asks for help anywhere (the
    // listing shows them all).
    Registrar(int order, const char* name, Setup setup);
    // Set up for every command line (a setup that adds several subcommands to the tool itself).
    Registrar(int order, Setup setup);
};

// Sets up, in their order, the registered subcommands that `args` (the command line after the
// program's name) may need.
void RegisterAll(CLI::App& tool, const std::vector<std::string>& args);

// A failure of the operation, already worded for the user.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure about one file, "FILE: message" or, with a line number, "FILE:LINE: message".
class FileFailure : public Failure {
public:
    FileFailure(const std::string& file, const std::string& message, int line = 0);
};

// Throws FileFailure with the system's reason ("No such file or directory", "Is a directory",
// "Permission denied") unless `file` is a file that can be opened for reading. Commands call it
// before they read, so a missing input is reported as what it is and nothing else runs first.
void RequireReadable(const std::string& file);

// The receiver variant options shared by the commands that build or read images.
struct VariantOptions {
    int menu = 0;
    int flash = 0;
    int antennas = 32;
    std::string systemId = "0";
    bool strict = false;

    // Adds --menu and --flash (required when `required`), --antennas 16|32, --strict and, when
    // `withSystemId`, --system-id. Once the command line is parsed, a code the receiver family does
    // not define is a warning naming the variant it acts as, or with --strict a failure.
    void AddTo(CLI::App& command, bool required, bool withSystemId);
    std::uint8_t MenuType() const { return static_cast<std::uint8_t>(menu); }
    std::uint8_t FlashType() const { return static_cast<std::uint8_t>(flash); }
    int LastAntenna() const { return antennas == 16 ? 15 : 31; }
    // The converters' AntennaFlag: 0 for 16 slots, 1 for 32.
    std::uint8_t AntennaFlag() const { return antennas == 16 ? 0 : 1; }
    // Decimal or 0x-hexadecimal, checked when the command line is parsed (a usage error otherwise).
    std::uint32_t SystemId() const;
};

// The warning for the codes of `variant` the receiver family does not define, naming the variant
// each acts as; "" when both are defined.
std::string UnknownCodes(const VariantOptions& variant);

// The operands of a converter from one receiver file to another (raw2tnf, tnf2tdf): IN, OUT, the
// variant options (required) and --force.
struct ConversionOptions {
    std::string in;
    std::string out;
    VariantOptions variant;
    bool force = false;

    void AddTo(CLI::App& command, const std::string& inHelp, const std::string& outHelp, bool withSystemId);
    // RequireReadable(in), RequireOutputDirectory(out), then RefuseExisting(out, force).
    void Check() const;
};

// A command whose outcome is neither success nor an exception (a check that found a bad checksum,
// an interrupted transfer) sets the code main() returns.
void SetExitCode(int code);
int ExitCodeSet();

// With --backup, lists `output` for its backup (BackUpExisting). Else throws Failure when `output`
// exists and `force` is false: outputs are never overwritten silently,
// not even by a file that appears while the command writes (KeepExisting). A device or FIFO is no
// file to overwrite: it is written in place.
void RefuseExisting(const std::filesystem::path& output, bool force);
// Throws FileFailure ("No such file or directory", "Not a directory") when the directory `output`
// goes into is missing or no directory.
void RequireOutputDirectory(const std::filesystem::path& output);
// Adds --force, the one way to let a command replace its output (`help` names what it replaces), and
// --backup, which replaces as --force does and keeps the old file as "NAME~" (toolkit/AtomicFile.h).
void AddForce(CLI::App& command, bool& force, const char* help = "overwrite OUT if it exists");

// True once Ctrl-C was pressed, for commands that handle it themselves (see CatchInterrupts).
bool Interrupted();

// By default Ctrl-C ends cv3 at once with exit code 130. A command that must clean up first (restore
// a terminal, close a port) calls this, polls Interrupted() and returns kExitInterrupted itself.
void CatchInterrupts();

// For --gui: switches cv3 over to windows (the transfer windows, the about box, real error and
// warning boxes; notes stay on stderr) and returns them (gui/Windows.h). Throws Failure when no
// display can be opened.
gui::Windows& RequireWindows();

// Whether stderr is a terminal: progress is drawn only then, unless forced.
bool StderrIsTerminal();
// Whether stdin is a terminal, and standard input switched to binary reads (no CR LF translation).
bool StdinIsTerminal();
void SetStdinBinary();

}  // namespace cv3::cli
