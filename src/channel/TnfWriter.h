// Writing a ChannelModel as a TNF channel list, the form the reader (TnfReader.h) takes back.
//
// The text is byte-exact: CR LF line ends, the header, then the sections "[ANTENNA]" (always all 32
// slots), "[TS]", "[NETWORK]", "[PROVIDER]", "[FAVORITE]", "[SERVICE]" and "[MENU]", fields joined by
// one TAB. Unsigned fields are written as unsigned decimal numbers (4294967295 for 0xFFFFFFFF), the
// signed menu fields as signed ones. Names are written as stored, except that a CR or Ctrl-Z in any
// name, and a TAB in a service name, become a blank: written as they are they would end the line or
// the file, or shift the fields, on the next read. Such a replacement is noted once per write through
// Messages().Note(). Counts above a table's capacity are taken as the capacity.
//
// Thread safety: no state; concurrent writes of different models are fine.
#pragma once

#include "channel/ChannelModel.h"

#include <filesystem>
#include <string>

namespace cv3 {

// The TNF text of `model`.
std::string SaveDataFile(const ChannelModel& model);

// Writes the TNF text of `model` to `file`, replacing it atomically (see toolkit/AtomicFile.h).
// Throws std::runtime_error naming the file when it cannot be created or written.
void SaveDataFile(const ChannelModel& model, const std::filesystem::path& file);

}  // namespace cv3
