/*
 * Bounds text entering and leaving the model's fixed-size names, and allocates the model zeroed.
 */
#include "channel/ChannelModel.h"

#include <algorithm>
#include <cstring>

namespace cv3 {

void ShortString::assign(std::string_view text) {
    len = static_cast<std::uint8_t>(std::min(text.size(), kCapacity));
    // Bytes past len keep older text: "AB" stored over "WXYZ" leaves "ABYZ", which view() reads as
    // "AB".
    std::copy_n(text.data(), len, chars.data());
}

std::string_view TAntennaItem::name() const {
    // The search is bounded because a full 16-character name has no NUL.
    const void* nul = std::memchr(szLNBName.data(), 0, szLNBName.size());
    const std::size_t n = nul ? static_cast<const char*>(nul) - szLNBName.data() : szLNBName.size();
    return {szLNBName.data(), n};
}

std::unique_ptr<ChannelModel> MakeChannelModel() {
    // Value-initialisation zero-fills every field and padding byte.
    return std::make_unique<ChannelModel>();
}

}  // namespace cv3
