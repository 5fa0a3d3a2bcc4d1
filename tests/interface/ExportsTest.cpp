// The exports as a host sees them: through the shared library's C interface.
#include "CV3Dll.h"

#include <gtest/gtest.h>

#include <string>

TEST(Exports, UploadSystemIdTouchesNothingEvenWithNullText) {
    UploadSystemID(1, 2, nullptr);
    UploadSystemID(255, 0, "anything");
    EXPECT_STREQ(CV3GetLastError(), "");
}

TEST(Exports, GetIrdModelIsFixed) {
    EXPECT_EQ(GetIRDModel(0, 0), 0);
    EXPECT_EQ(GetIRDModel(7, 200), 0);
}

TEST(Exports, AboutReturnsTwoHeadless) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(TAVAbout(), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("CV3 DLL"), std::string::npos);
    EXPECT_STREQ(CV3GetLastError(), "");
}
