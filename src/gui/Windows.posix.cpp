// The windows on Linux live in the window module (WindowModule.h), loaded beside this code the first
// time a process asks for windows with a display named. Until then, and for good when there is no
// display or no usable module, nothing of FLTK or X11 is mapped.
#include "gui/Windows.h"

#include "gui/TransferWindowRun.h"
#include "gui/WindowModule.h"
#include "gui/WindowedMessageSink.h"
#include "toolkit/GuiLoop.h"
#include "toolkit/Messages.h"
#include "toolkit/SiblingLibrary.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

namespace cv3::gui {

namespace {

class ModuleWindows final : public Windows {
public:
    explicit ModuleWindows(WindowModule& module) : module_(module) {}
    int ShowAboutBox() override { return module_.ShowAboutBox(); }
    TransferOutcome ShowTransferWindow(UploadDialog& dialog) override { return Run(dialog, TransferKind::Upload); }
    TransferOutcome ShowTransferWindow(DownloadDialog& dialog) override { return Run(dialog, TransferKind::Download); }

private:
    TransferOutcome Run(TransferDialog& dialog, TransferKind kind) {
        const std::unique_ptr<TransferWindowFace> window = module_.MakeTransferWindow(kind);
        return RunInWindow(dialog, *window);
    }

    WindowModule& module_;
};

// Read by every export, possibly from several threads at once.
std::atomic<Windows*> g_inUse{nullptr};
// The module once loaded, never released: its code may run until the process ends (and has already
// run once the display was tried).
std::atomic<SiblingLibrary*> g_module{nullptr};
// Written once, before UseWindows first returns.
std::string g_noWindows = "no display to show windows on (DISPLAY is not set)";

// The module from `library`, or null with the reason in g_noWindows.
WindowModule* ModuleIn(const SiblingLibrary& library) {
    const std::string file = SiblingLibraryFile(kWindowModuleName);
    const auto entry = reinterpret_cast<WindowModuleEntry>(library.Symbol(kWindowModuleEntry));
    WindowModule* module = entry ? entry(CV3_VERSION) : nullptr;
    if (module) return module;
    if (!library.Loaded())
        g_noWindows = "the window module " + file + " cannot be loaded: " + library.Reason();
    else if (!entry)
        g_noWindows = "the window module " + file + " has no " + kWindowModuleEntry;
    else
        g_noWindows = "the window module " + file + " is not of version " CV3_VERSION;
    return nullptr;
}

Windows* Install(const std::string& program) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
    auto library = std::make_unique<SiblingLibrary>(kWindowModuleName);
    WindowModule* module = ModuleIn(*library);
    if (!module) {
        // A display without windows is a fault of the installation: say so even where nobody asked.
        Messages().Note(g_noWindows);
        return nullptr;
    }
    g_module.store(library.release());
    if (!module->OpenDisplay()) {
        g_noWindows = "no display to show windows on (its X server does not answer)";
        return nullptr;
    }
    // Never destroyed: an event thread that is still leaving when the process exits may hand over
    // to the loop, and a box may be asked for late.
    SetGuiLoop(&module->Loop(&RunShowingErrors));
    SetMessageSink(new WindowedMessageSink(program, *module));
    Windows* windows = new ModuleWindows(*module);
    g_inUse.store(windows);
    return windows;
}

}  // namespace

Windows* UseWindows(const std::string& program) {
    // Decided once, by whichever thread comes first; the others wait here until it is done.
    static Windows* const installed = Install(program);
    return installed;
}

Windows* WindowsInUse() { return g_inUse.load(); }

const char* NoWindowsReason() { return g_noWindows.c_str(); }

}  // namespace cv3::gui
