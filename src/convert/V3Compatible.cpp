// The converter's V3 conversions: a whole file into the compressed container and back.
#include "convert/TfrmTnfToTdf.h"

#include "toolkit/GuiLoop.h"

namespace cv3 {

namespace {

// Both directions share this body, and `operation` picks Compress or Decompress. Names and handler
// are set before the call because the operation takes no arguments; they stay in the component
// until the next run replaces them.
void RunLZHCompress(Tlzrw1& LZHCompress, const std::string& InName, const std::string& OutName,
                    std::int64_t (Tlzrw1::*operation)()) {
    LZHCompress.InputFile = InName;
    LZHCompress.OutputFile = OutName;
    // The thread is checked at each call, so a conversion on a worker thread pumps no messages.
    LZHCompress.OnProcessMessages = [] {
        if (Gui().IsGuiThread()) Gui().ProcessMessages();
    };
    (LZHCompress.*operation)();
}

}  // namespace

void TfrmTnfToTdf::ConvertCompatible(const std::string& InName, const std::string& OutName) {
    RunLZHCompress(LZHCompress, InName, OutName, &Tlzrw1::Compress);
}

void TfrmTnfToTdf::V3ConvertCompatible(const std::string& InName, const std::string& OutName) {
    RunLZHCompress(LZHCompress, InName, OutName, &Tlzrw1::Decompress);
}

}  // namespace cv3
