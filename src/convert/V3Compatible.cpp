#include "convert/V3Compatible.h"

#include "compress/Lzrw1.h"
#include "toolkit/GuiLoop.h"

namespace cv3 {

namespace {

// The converter's component, LZHCompress, as the converter creates it: no property of its own set.
void RunLZHCompress(const std::string& InName, const std::string& OutName, const CaptionHandler& onCaption,
                    std::int64_t (Tlzrw1::*operation)()) {
    Tlzrw1 LZHCompress;
    LZHCompress.InputFile = InName;
    LZHCompress.OutputFile = OutName;
    LZHCompress.OnCaption = onCaption;
    LZHCompress.OnProcessMessages = [] {
        if (Gui().IsGuiThread()) Gui().ProcessMessages();
    };
    (LZHCompress.*operation)();
}

}  // namespace

void ConvertCompatible(const std::string& InName, const std::string& OutName, const CaptionHandler& onCaption) {
    RunLZHCompress(InName, OutName, onCaption, &Tlzrw1::Compress);
}

void V3ConvertCompatible(const std::string& InName, const std::string& OutName, const CaptionHandler& onCaption) {
    RunLZHCompress(InName, OutName, onCaption, &Tlzrw1::Decompress);
}

}  // namespace cv3
