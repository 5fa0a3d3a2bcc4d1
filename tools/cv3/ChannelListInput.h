// Reading a TNF channel list for a command: failures come out as FileFailure ("FILE: Corrupt data
// table..", "FILE:LINE: 'fast' is not a valid integer value"), not as the library's message box.
#pragma once

#include "channel/ChannelModel.h"

#include <memory>
#include <string>

namespace cv3::cli {

// The model read from `file`; throws FileFailure when the file cannot be read, has a wrong header or
// holds a number that does not convert. Notes about dropped records go to the message layer.
std::unique_ptr<ChannelModel> ReadChannelList(const std::string& file);

}  // namespace cv3::cli
