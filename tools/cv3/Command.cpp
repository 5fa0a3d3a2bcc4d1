#include "Command.h"

#include "gui/Windows.h"
#include "toolkit/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace cv3::cli {

namespace {

std::vector<std::pair<int, Setup>>& Setups() {
    static std::vector<std::pair<int, Setup>> setups;
    return setups;
}

int g_exitCode = kExitOk;

}  // namespace

Registrar::Registrar(int order, Setup setup) { Setups().emplace_back(order, setup); }

void RegisterAll(CLI::App& tool) {
    auto setups = Setups();
    std::stable_sort(setups.begin(), setups.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, setup] : setups) setup(tool);
}

void SetExitCode(int code) { g_exitCode = code; }
int ExitCodeSet() { return g_exitCode; }

gui::Windows& RequireWindows() {
    gui::Windows* windows = gui::UseWindows("cv3");
    if (!windows) throw Failure(std::string("--gui: ") + gui::NoWindowsReason());
    return *windows;
}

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
    if (withSystemId)
        command.add_option("--system-id", systemId, "receiver system identifier, decimal or 0x-hex")
            ->capture_default_str();
}

void ConversionOptions::AddTo(CLI::App& command, const std::string& inHelp, const std::string& outHelp,
                              bool withSystemId) {
    command.add_option("IN", in, inHelp)->required();
    command.add_option("OUT", out, outHelp)->required();
    variant.AddTo(command, true, withSystemId);
    AddForce(command, force);
}

std::uint32_t VariantOptions::SystemId() const {
    const bool hex = systemId.size() > 2 && systemId[0] == '0' && (systemId[1] == 'x' || systemId[1] == 'X');
    const char* digits = systemId.c_str() + (hex ? 2 : 0);
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(digits, &end, hex ? 16 : 10);
    if (systemId.empty() || *digits == '\0' || *digits == '-' || *digits == '+' || *end != '\0' ||
        errno == ERANGE || value > 0xFFFFFFFFull)
        throw Failure("--system-id: not a 32-bit number: " + systemId);
    return static_cast<std::uint32_t>(value);
}

void RefuseExisting(const std::filesystem::path& output, bool force) {
    if (force) return;
    if (WrittenInPlace(output)) return;  // nothing there is overwritten
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(output, ec)))
        throw Failure(output.string() + " already exists (use --force to overwrite it)");
    KeepExisting(output);
}

void AddForce(CLI::App& command, bool& force, const char* help) { command.add_flag("--force", force, help); }

}  // namespace cv3::cli
