// Small helpers for the TNF reader and writer tests.
#pragma once

#include "channel/ChannelModel.h"

#include <memory>
#include <string>

namespace cv3::test {

// "[CALVORA V3 FILE]" CR LF followed by `body`.
std::string TnfText(const std::string& body);

// Reads `bytes` into a fresh model; a wrong header fails the test.
std::unique_ptr<ChannelModel> ReadTnf(const std::string& bytes);

// The `index`-th record line (from 0) of `section` in the writer's text of `model`, without CR LF.
std::string WrittenRecord(const ChannelModel& model, const std::string& section, int index = 0);

// A small list for the edit tests, in the writer's form: in the receiver's order the TV services
// 1 "Echo" (id 10), 2 "Alpha News" (30), 3 "Delta" (40), then the radio services 4 "Radio Two" (20)
// and 5 "Radio One" (50); in the table TV and radio lines are mixed (Echo, Radio Two, Alpha News,
// Delta, Radio One). Favourite list 0/0 holds Radio Two and Delta, 1/0 holds Radio One. Transport
// streams 1/101 at 11000 and 1/102 at 12000; providers "Alpha" and "Beta".
std::string EditFixture();

}  // namespace cv3::test
