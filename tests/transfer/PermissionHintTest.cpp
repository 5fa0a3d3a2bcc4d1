// The hint after a permission error on a serial device.
#include "transfer/PermissionHint.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace cv3 {
namespace {

TEST(PermissionHintTest, APermissionErrorGetsTheGroupHint) {
    test::TempDir root;
    const std::string path = (root / "ttyUSB0").string();
    test::WriteText(path, "");
    const std::string hint = PermissionHint(ECommError("", EACCES), path);
    EXPECT_NE(hint.find(path), std::string::npos);
    EXPECT_NE(hint.find("you must be in the group"), std::string::npos);
    EXPECT_EQ(PermissionHint(ECommError("", ENOENT), path), "");
    EXPECT_EQ(PermissionHint(ECommError("", -1), path), "");
}

}  // namespace
}  // namespace cv3
