// The V3 exports as a host sees them.
#include "CV3Dll.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace cv3 {
namespace {

// Packs a small TNF text, restores it and expects the same text back, with an empty last error
// after each step. The second test gives both exports input they must refuse and reads the cause
// from CV3GetLastError.
TEST(ExportV3, PacksAndRestores) {
    test::TempDir dir;
    test::WriteText(dir / "in.tnf", "[CALVORA V3 FILE]\r\nS\t1\tOne\r\n");
    TnfToV3Tnf((dir / "in.tnf").c_str(), (dir / "v3.tnf").c_str());
    EXPECT_STREQ(CV3GetLastError(), "");
    V3TnfToTnf((dir / "v3.tnf").c_str(), (dir / "out.tnf").c_str());
    EXPECT_STREQ(CV3GetLastError(), "");
    EXPECT_EQ(test::ReadText(dir / "out.tnf"), test::ReadText(dir / "in.tnf"));
}

TEST(ExportV3, FailuresGoToTheLastError) {
    test::TempDir dir;
    // The first line is that of a TNF file, but the text was never packed, so restoring it must
    // stop at the header check. The message begins with the input path.
    test::WriteText(dir / "plain.tnf", "[CALVORA V3 FILE]\r\n");
    const std::string plain = (dir / "plain.tnf").string();
    V3TnfToTnf(plain.c_str(), (dir / "out.tnf").c_str());
    EXPECT_EQ(std::string(CV3GetLastError()), plain + " : Lzrw1 decompression : this file has no valid header !");
    TnfToV3Tnf((dir / "missing").c_str(), (dir / "v3.tnf").c_str());
    EXPECT_EQ(std::string(CV3GetLastError()),
              "Lzrw1 compression : Failed to obtain the size of : " + (dir / "missing").string() +
                  " (No such file or directory)");
    TnfToV3Tnf(nullptr, (dir / "v3.tnf").c_str());
    EXPECT_STRNE(CV3GetLastError(), "");
    V3TnfToTnf(plain.c_str(), nullptr);
    EXPECT_STRNE(CV3GetLastError(), "");
}

}  // namespace
}  // namespace cv3
