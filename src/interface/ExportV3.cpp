// The V3 conversions: a TNF file packed into the compressed container and back.
#include "CV3Dll.h"
#include "convert/TfrmTnfToTdf.h"
#include "interface/Boundary.h"

extern "C" {

void TnfToV3Tnf(const char* InName, const char* OutName) {
    cv3::Guarded([&] {
        cv3::TfrmTnfToTdf frmTnfToTdf;
        frmTnfToTdf.ConvertCompatible(cv3::RequireText(InName, "InName"), cv3::RequireText(OutName, "OutName"));
    });
}

void V3TnfToTnf(const char* InName, const char* OutName) {
    cv3::Guarded([&] {
        cv3::TfrmTnfToTdf frmTnfToTdf;
        frmTnfToTdf.V3ConvertCompatible(cv3::RequireText(InName, "InName"), cv3::RequireText(OutName, "OutName"));
    });
}

}  // extern "C"
