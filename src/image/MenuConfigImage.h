// The EEPROM configuration image builder: menu settings and antenna table to the receiver's
// 8192-byte EEPROM image.
//
// A pure function: it reads its inputs, changes none of them and returns the image; writing the
// image to a file is the caller's business (see ReceiverImages.h). Thread-safe.
#pragma once

#include "channel/ChannelModel.h"
#include "image/DefineValues.h"

#include <cstdint>
#include <vector>

namespace cv3 {

// Builds the image for menu variant `pMenuType` (codes above 6 as 3) with the antenna table at
// `defines.EEP_ANT_OFFSET`; `lastAntenna` 16 or more writes 32 antenna entries, else 16. Values are
// stored as they are, truncated to their field widths; the timer list stays zero.
std::vector<std::uint8_t> MakeMenuConfigRawData(const TMenuConfigItem& menu, const TAntennaList& antennas,
                                                std::uint8_t pMenuType, const TDefineValues& defines,
                                                int lastAntenna);

}  // namespace cv3
