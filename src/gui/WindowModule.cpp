// The window module's entry and what it offers (WindowModule.h): the only symbol the module exports.
#include "gui/WindowModule.h"

#include "gui/AboutBox.h"
#include "gui/Display.h"
#include "gui/FltkLoop.h"
#include "gui/MessageBoxes.h"
#include "gui/TransferWindow.h"

#include <cstring>

namespace cv3::gui {
namespace {

class FltkWindowModule final : public WindowModule {
public:
    bool OpenDisplay() override { return gui::OpenDisplay(); }
    GuiLoop& Loop(HandlerRunner run) override {
        // Never destroyed: an event thread that is still leaving when the process exits may hand
        // over to the loop.
        static FltkLoop* const loop = new FltkLoop(run);
        return *loop;
    }
    void ShowMessageBox(BoxKind kind, std::string_view text) override { gui::ShowMessageBox(kind, text); }
    int ShowAboutBox() override { return gui::ShowAboutBox(); }
    std::unique_ptr<TransferWindowFace> MakeTransferWindow(TransferKind kind) override {
        if (kind == TransferKind::Upload) return std::make_unique<TfrmUpLoad>();
        return std::make_unique<TfrmDownload>();
    }
};

}  // namespace
}  // namespace cv3::gui

extern "C" __attribute__((visibility("default"))) cv3::gui::WindowModule* Cv3WindowModule(const char* version) {
    static cv3::gui::FltkWindowModule module;
    return version != nullptr && std::strcmp(version, CV3_VERSION) == 0 ? &module : nullptr;
}
