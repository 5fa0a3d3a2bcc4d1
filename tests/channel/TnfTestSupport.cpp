/*
 * Turns short TNF text into a model and the model back into text, so that a test can state a list
 * as records and check a single line of the result. Reading goes through DataFileToBuffer and
 * writing through SaveDataFile, and nothing is kept between calls. EditFixture takes a
 * hand-written list through both directions twice and hands out the last text.
 */
#include "channel/TnfTestSupport.h"

#include <gtest/gtest.h>

#include "channel/TnfReader.h"
#include "channel/TnfWriter.h"

namespace cv3::test {

std::string TnfText(const std::string& body) { return "[CALVORA V3 FILE]\r\n" + body; }

std::unique_ptr<ChannelModel> ReadTnf(const std::string& bytes) {
    auto model = MakeChannelModel();
    // EXPECT reports a failed read and still lets the model be returned; ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_TRUE(DataFileToBuffer(bytes, *model));
    return model;
}

std::string WrittenRecord(const ChannelModel& model, const std::string& section, int index) {
    const std::string text = SaveDataFile(model);
    std::size_t pos = text.find(section + "\r\n");
    if (pos == std::string::npos) return "<no section " + section + ">";
    // The section name carries its brackets, as in "[TS]"; the 2 is the CR LF behind it.
    pos += section.size() + 2;
    for (int i = 0; i < index; ++i) pos = text.find("\r\n", pos) + 2;
    const std::string line = text.substr(pos, text.find("\r\n", pos) - pos);
    // An index one past the last record lands on the next section's header, which the '[' gives
    // away.
    return line.starts_with('[') ? "<no record>" : line;
}

std::string EditFixture() {
    std::string menu = "0";
    // The first 0 and 43 more make the 44 values of the menu record.
    for (int i = 1; i < 44; ++i) menu += "\t0";
    const auto model = ReadTnf(TnfText("[ANTENNA]\r\n0\t9750\t0\t0\t1\t0\t0\t0\tLNB\r\n"
                                       "[TS]\r\n0\t0\t11000\t27500\t0\t3\t1\t101\r\n"
                                       "0\t0\t12000\t27500\t1\t3\t1\t102\r\n"
                                       "[NETWORK]\r\nNet\r\n[PROVIDER]\r\nAlpha\r\nBeta\r\n"
                                       "[FAVORITE]\r\n0\t0\t1\r\n0\t0\t3\r\n1\t0\t4\r\n"
                                       "[SERVICE]\r\n"
                                       "V\t10\t100\t101\t102\t101\t1\tFALSE\tFALSE\tFALSE\t1\t0\tEcho\t0\r\n"
                                       "A\t20\t200\t0\t202\t202\t2\tFALSE\tFALSE\tFALSE\t0\t1\tRadio Two\t0\r\n"
                                       "V\t30\t300\t301\t302\t301\t1\tFALSE\tFALSE\tFALSE\t0\t1\tAlpha News\t0\r\n"
                                       "V\t40\t400\t401\t402\t401\t1\tTRUE\tFALSE\tTRUE\t1\t0\tDelta\t0\r\n"
                                       "A\t50\t500\t0\t502\t502\t2\tFALSE\tFALSE\tFALSE\t1\t0\tRadio One\t0\r\n"
                                       "[MENU]\r\n" + menu + "\r\n"));
    // Unused antenna slots read as 0 come back from the writer's text as unused: a second trip is
    // the writer's form.
    return SaveDataFile(*ReadTnf(SaveDataFile(*model)));
}

}  // namespace cv3::test
