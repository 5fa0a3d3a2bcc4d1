// The export that turns an uploaded image file into a TNF channel list.
#include "CV3Dll.h"
#include "convert/RawToTnf.h"
#include "interface/Boundary.h"

extern "C" {

void RawToTnf(const char* InName, const char* OutName, unsigned char MenuType, unsigned char FlashType,
              unsigned char AntennaFlag) {
    cv3::Guarded([&] {
        cv3::RawToTnf(cv3::RequireText(InName, "InName"), cv3::RequireText(OutName, "OutName"), MenuType, FlashType,
                      AntennaFlag);
    });
}

}  // extern "C"
