// The exports that carry no operation of their own subsystem.
#include "CV3Dll.h"
#include "gui/Windows.h"
#include "toolkit/About.h"
#include "interface/Boundary.h"

extern "C" {

int32_t TAVAbout(void) {
    return cv3::Guarded<int32_t>(2, [] {
        if (cv3::gui::Windows* windows = cv3::gui::WindowsInUse()) return windows->ShowAboutBox();
        return cv3::ShowAbout();
    });
}

void UploadSystemID(unsigned char, unsigned char, const char*) { cv3::BeginExportCall(); }

unsigned char GetIRDModel(unsigned char, unsigned char) {
    cv3::BeginExportCall();
    return 0;
}

const char* CV3GetLastError(void) { return cv3::LastError().c_str(); }

}  // extern "C"
