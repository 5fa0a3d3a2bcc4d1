// The two transfer exports: each runs its dialog modally and returns the modal result, always 2.
#include "CV3Dll.h"
#include "interface/Boundary.h"
#include "interface/TransferExport.h"

extern "C" {

int32_t UploadData(unsigned char Port, unsigned char Speed, const char* FileName) {
    return cv3::Guarded<int32_t>(2, [&] {
        cv3::UploadDialog dialog;
        dialog.UploadDataFromIRD(Port, Speed, cv3::RequireText(FileName, "FileName"));
        return cv3::RunTransferExport(dialog);
    });
}

int32_t DownloadData(unsigned char Port, unsigned char Speed, const char* FileName) {
    return cv3::Guarded<int32_t>(2, [&] {
        cv3::DownloadDialog dialog;
        dialog.DownloadDataToIRD(Port, Speed, cv3::RequireText(FileName, "FileName"));
        return cv3::RunTransferExport(dialog);
    });
}

}  // extern "C"
