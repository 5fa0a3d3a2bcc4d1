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

}  // namespace cv3::test
