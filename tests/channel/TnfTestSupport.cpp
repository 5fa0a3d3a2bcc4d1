#include "channel/TnfTestSupport.h"

#include <gtest/gtest.h>

#include "channel/TnfReader.h"
#include "channel/TnfWriter.h"

namespace cv3::test {

std::string TnfText(const std::string& body) { return "[CALVORA V3 FILE]\r\n" + body; }

std::unique_ptr<ChannelModel> ReadTnf(const std::string& bytes) {
    auto model = MakeChannelModel();
    EXPECT_TRUE(DataFileToBuffer(bytes, *model));
    return model;
}

std::string WrittenRecord(const ChannelModel& model, const std::string& section, int index) {
    const std::string text = SaveDataFile(model);
    std::size_t pos = text.find(section + "\r\n");
    if (pos == std::string::npos) return "<no section " + section + ">";
    pos += section.size() + 2;
    for (int i = 0; i < index; ++i) pos = text.find("\r\n", pos) + 2;
    const std::string line = text.substr(pos, text.find("\r\n", pos) - pos);
    return line.starts_with('[') ? "<no record>" : line;
}

}  // namespace cv3::test
