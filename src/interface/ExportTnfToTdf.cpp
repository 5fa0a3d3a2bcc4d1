// TnfToTDF: a TNF channel list to the receiver's download file.
#include "CV3Dll.h"

#include "convert/TfrmTnfToTdf.h"
#include "interface/Boundary.h"

extern "C" {

void TnfToTDF(const char* InName, const char* OutName, unsigned char MenuType, unsigned char FlashType,
              unsigned char AntennaFlag, uint32_t SystemID) {
    cv3::Guarded([&] {
        cv3::RequireText(InName, "InName");
        cv3::RequireText(OutName, "OutName");
        cv3::TfrmTnfToTdf frmTnfToTdf;
        frmTnfToTdf.Init(InName, OutName, MenuType, FlashType, AntennaFlag, SystemID);
        frmTnfToTdf.Running();
    });
}

}  // extern "C"
