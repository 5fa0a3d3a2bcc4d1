// The V3 form of a TNF file: the file packed whole, byte for byte, into the compressed container,
// and restored from it. The text is neither parsed nor checked.
//
// Both run a compression component with its default settings (file mode, `Good`, threshold 40), so
// every V3 file written here carries the LZHUF identifier; restoring follows the container's own
// identifier, so either coding is read. The GUI loop runs while they work (on the GUI thread).
// Failures throw the component's ELzrw1Exception (or a codec's exception); the output file is then
// left as it was. Progress and result captions go to `onCaption` when given.
#pragma once

#include <functional>
#include <string>

namespace cv3 {

using CaptionHandler = std::function<void(const std::string&)>;

// TnfToV3Tnf: writes OutName as the container holding InName.
void ConvertCompatible(const std::string& InName, const std::string& OutName, const CaptionHandler& onCaption = {});

// V3TnfToTnf: restores OutName from the container InName.
void V3ConvertCompatible(const std::string& InName, const std::string& OutName,
                         const CaptionHandler& onCaption = {});

}  // namespace cv3
