// The descriptor "tovix.cfg": the small text file that tells the download-file encoder which image
// files to pack, that they are flash images to be compressed, the flash address of each, and the
// receiver's two system identifiers.
//
// Pure; thread-safe.
#pragma once

#include "image/DefineValues.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cv3 {

// The working file names, in the one spelling used everywhere (the file system may tell case apart).
inline constexpr const char* kConfigRawName = "Config.raw";
inline constexpr const char* kServiceRawName = "Service.raw";
inline constexpr const char* kDescriptorName = "tovix.cfg";

// The 23 CR LF lines of the descriptor. The EEPROM image `cfgName` is listed for flash addresses 0
// and 0x2000, the service image `svcName` for 0xB0000 (two-block layout) or 0xA0000 (three-block).
// ID is pSYSTEMID with its low 12 bits cleared, E_ID with them set. The names are written as given;
// a reader resolves bare names against the descriptor's own directory.
std::string MakeCFGFile(const TDefineValues& defines, std::uint32_t pSYSTEMID,
                        std::string_view cfgName = kConfigRawName, std::string_view svcName = kServiceRawName);

}  // namespace cv3
