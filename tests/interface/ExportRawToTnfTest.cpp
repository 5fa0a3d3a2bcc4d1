// The RawToTnf export as a host calls it: an upload file made from an example's images becomes the
// same TNF file the converter writes, and every failure is reported through CV3GetLastError().
#include "CV3Dll.h"

#include "convert/RawToTnf.h"
#include "channel/TnfReader.h"
#include "support/RecordingMessageSink.h"
#include "support/TestSupport.h"
#include "support/UploadFile.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cv3 {
namespace {

// Makes an upload file from the small example in SetUp and runs the exported RawToTnf on it,
// comparing the TNF text that comes out. Convert names its output after the antenna flag, so two
// calls with one flag write the same path. The members depend on their order: the upload path is
// built from dir, and scoped refers to sink.
class ExportRawToTnf : public ::testing::Test {
protected:
    void SetUp() override {
        auto model = MakeChannelModel();
        ASSERT_TRUE(ReadTnfFile(test::ExamplePath("small.tnf"), *model).ok());
        // A slot only a 32-slot receiver reads back.
        model->antennas[20] = model->antennas[0];
        test::WriteBytes(upload, test::MakeUploadFile(*model, 3, 1, 31).bytes);
    }

    std::string Convert(unsigned char antennaFlag) {
        // The leading :: picks the C export; inside namespace cv3 the plain name would find the
        // converter instead.
        const auto out = dir / ("out" + std::to_string(antennaFlag) + ".tnf");
        ::RawToTnf(upload.c_str(), out.c_str(), 3, 1, antennaFlag);
        EXPECT_STREQ(CV3GetLastError(), "");
        return test::ReadText(out);
    }

    test::TempDir dir;
    std::filesystem::path upload = dir / "upload.raw";
    RecordingMessageSink sink;
    ScopedMessageSink scoped{sink};
};

TEST_F(ExportRawToTnf, WritesWhatTheConverterWrites) {
    const auto expected = dir / "expected.tnf";
    cv3::RawToTnf(upload, expected, 3, 1, 1);
    EXPECT_EQ(Convert(1), test::ReadText(expected));
}

TEST_F(ExportRawToTnf, AntennaFlagZeroMeansSixteenSlots) {
    // The line break in front ties the match to the start of a row, so a longer number that merely
    // ends in 20 cannot match.
    const std::string slot20 = "\r\n20\t9750\t";
    EXPECT_EQ(Convert(0).find(slot20), std::string::npos);
    for (unsigned char flag : {1, 2, 255}) EXPECT_NE(Convert(flag).find(slot20), std::string::npos) << int(flag);
}

TEST_F(ExportRawToTnf, TwoCallsInARowGiveTheSameFile) { EXPECT_EQ(Convert(1), Convert(1)); }

TEST_F(ExportRawToTnf, FailuresAreReportedAndWriteNothing) {
    const auto out = dir / "out.tnf";
    // The output exists beforehand, so a failing call that opened or truncated it too early would
    // show as lost text.
    test::WriteText(out, "keep me");
    const auto missing = dir / "missing.raw";
    const auto noDir = dir / "no" / "such" / "dir.tnf";
    const struct {
        const char* in;
        const char* out;
        std::string error;
    } cases[] = {{missing.c_str(), out.c_str(), "cannot open " + missing.string()},
                 {upload.c_str(), noDir.c_str(), noDir.string()},
                 {nullptr, out.c_str(), "InName is a null pointer"},
                 {upload.c_str(), nullptr, "OutName is a null pointer"}};
    for (const auto& c : cases) {
        ::RawToTnf(c.in, c.out, 3, 1, 1);
        EXPECT_NE(std::string(CV3GetLastError()).find(c.error), std::string::npos) << CV3GetLastError();
        EXPECT_EQ(test::ReadText(out), "keep me");
    }
    EXPECT_FALSE(std::filesystem::exists(noDir));
}

}  // namespace
}  // namespace cv3
