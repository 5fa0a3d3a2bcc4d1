// The two transfer exports: each runs its dialog modally and returns the modal result, always 2.
#include "CV3Dll.h"
#include "gui/Windows.h"
#include "interface/Boundary.h"
#include "interface/TransferExport.h"

namespace {

// In its window when the host has a display (a person can cancel it there), else headless.
template <typename Dialog>
int32_t ShowDialog(Dialog& dialog) {
    if (cv3::gui::Windows* windows = cv3::gui::WindowsInUse())
        return cv3::ReportTransferOutcome(windows->ShowTransferWindow(dialog));
    return cv3::RunTransferExport(dialog);
}

}  // namespace

extern "C" {

int32_t UploadData(unsigned char Port, unsigned char Speed, const char* FileName) {
    return cv3::Guarded<int32_t>(2, [&] {
        cv3::UploadDialog dialog;
        dialog.UploadDataFromIRD(Port, Speed, cv3::RequireText(FileName, "FileName"));
        return ShowDialog(dialog);
    });
}

int32_t DownloadData(unsigned char Port, unsigned char Speed, const char* FileName) {
    return cv3::Guarded<int32_t>(2, [&] {
        cv3::DownloadDialog dialog;
        dialog.DownloadDataToIRD(Port, Speed, cv3::RequireText(FileName, "FileName"));
        return ShowDialog(dialog);
    });
}

}  // extern "C"
