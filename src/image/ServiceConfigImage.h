// The flash service image builder: services, transport streams, providers, networks and favourite
// lists to the receiver's flash service image (0x50000 or 0x60000 bytes, by flash variant).
//
// It decides which service takes which slot (all TV services first, then all radio services, each
// in table order), turns table indices into receiver addresses, builds the address lists, the flag
// and descriptor records, seals the ctl block and duplicates it.
//
// Services that the image cannot hold are left out: table entries at or beyond the slot limit
// (SRV_MAX, capped by the slot capacity), and, in flash variants 3, 4 and 5, services whose list
// entry would fall outside its section (see docs/receiver-images.md). Then the warning box
// kServicesOverWarning is shown once per build through Messages(), and the result carries the
// numbers written; a conversion that goes on with the model stores them in wTVNum and wRadioNum.
//
// Pure apart from that warning (and a note when entries of an unknown service type are skipped):
// the model is not changed. Not thread-safe only in so far as the message sink is not.
#pragma once

#include "channel/ChannelModel.h"
#include "image/DefineValues.h"

#include <cstdint>
#include <vector>

namespace cv3 {

inline constexpr const char* kServicesOverWarning = "A number of channels is over. some channels will be excluded.";

struct TServiceImageResult {
    std::vector<std::uint8_t> image;  // defines.IMAGE_SIZE bytes
    std::uint16_t wTVNum = 0;         // TV services written
    std::uint16_t wRadioNum = 0;      // radio services written
    bool servicesExcluded = false;    // the warning was shown
};

TServiceImageResult MakeServiceConfigRawData(const ChannelModel& model, const TDefineValues& defines);

}  // namespace cv3
