// What a channel list becomes on a trip through the receiver: built into the receiver's images for
// a menu and flash variant (as `cv3 images` and the TnfToTDF conversion build them), laid out as an
// upload from the receiver, read back by RawToTnf, then written and read once more as a TNF file.
//
// Comparing the original with that result names every change the trip makes by design
// (docs/uploaded-image.md lists them): `cv3 tnf diff --expect-roundtrip` gives it to DiffChannelModels
// as the expected list (channel/TnfDiff.h), so that only the changes beyond those show.
//
// The builders' warning about services left out and the reader's notes go to Messages(), as in a
// real trip. Throws EImageCheck (image/ReceiverImages.h) when the built images fail their own
// checks. Pure apart from the messages; thread-safe as far as the message sink is.
#pragma once

#include "channel/ChannelModel.h"
#include "image/ReceiverImages.h"

#include <memory>

namespace cv3 {

std::unique_ptr<ChannelModel> RoundTripModel(const ChannelModel& model, const TReceiverVariant& variant);

}  // namespace cv3
