#include "image/CfgDescriptor.h"

#include <cstdio>

namespace cv3 {
namespace {

std::string Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// One [Data section; the spacing around "=" differs between the ADDRESS lines on purpose: the
// encoder's reader has always been given exactly these lines.
std::string DataSection(std::string_view file, std::string_view addressLine) {
    std::string s = "[Data\r\n";
    s += "\tFILE\t\t=\t\"";
    s += file;
    s += "\"\r\n";
    s += "\tTYPE\t\t=\tflash\r\n";
    s += "\tCOMPRESSION\t=\tyes\r\n";
    s += addressLine;
    s += "\r\n]\r\n";
    return s;
}

}  // namespace

std::string MakeCFGFile(const TDefineValues& defines, std::uint32_t pSYSTEMID, std::string_view cfgName,
                        std::string_view svcName) {
    std::string s = "[header\r\n";
    s += "\tID\t\t\t=\t$" + Hex8(pSYSTEMID & 0xFFFFF000u) + "\r\n";
    s += "\tE_ID\t\t=\t$" + Hex8(pSYSTEMID | 0x00000FFFu) + "\r\n";
    s += "\tver\t\t\t=\t3\r\n";
    s += "]\r\n";
    s += DataSection(cfgName, "\tADDRESS\t\t=   0");
    s += DataSection(cfgName, "\tADDRESS\t\t=\t$2000");
    s += DataSection(svcName, defines.threeBlock ? "\tADDRESS\t\t=   $a0000" : "\tADDRESS\t=\t$b0000");
    return s;
}

}  // namespace cv3
