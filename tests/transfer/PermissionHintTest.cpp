// The hint after a permission error on a serial device, and what a port error's number means.
#include "transfer/PermissionHint.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <cerrno>

namespace cv3 {
namespace {

TEST(PermissionHintTest, APermissionErrorGetsTheGroupHint) {
    test::TempDir root;
    const std::string path = (root / "ttyUSB0").string();
    test::WriteText(path, "");
    struct Case {
        const char* group;
        const char* says;
        const char* never;
    };
    // Group root is never a group to join: the hint sends the user to the administrator or a udev rule.
    const Case cases[] = {
        {"root", "ask the administrator for access, or add a udev rule", "usermod"},
        {"dialout", "you must be in the group \"dialout\"", "administrator"},
    };
    int checked = 0;
    for (const Case& c : cases) {
        const struct group* group = getgrnam(c.group);
        // Only root may give the device any group.
        if (group == nullptr || chown(path.c_str(), static_cast<uid_t>(-1), group->gr_gid) != 0) continue;
        ++checked;
        SCOPED_TRACE(c.group);
        const std::string hint = PermissionHint(ECommError("", EACCES), path);
        EXPECT_NE(hint.find(path), std::string::npos) << hint;
        EXPECT_NE(hint.find(c.says), std::string::npos) << hint;
        EXPECT_EQ(hint.find(c.never), std::string::npos) << hint;
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(PermissionHint(ECommError("", ENOENT), path), "");
    EXPECT_EQ(PermissionHint(ECommError("", -1), path), "");
}

TEST(PermissionHintTest, APortErrorSaysWhatItsNumberMeans) {
    EXPECT_EQ(PortErrorMeaning(ECommError("", ENOENT)), "No such file or directory");
    EXPECT_EQ(PortErrorMeaning(ECommError("", -1)), "not a terminal");
    for (const int busy : {EBUSY, EAGAIN, EWOULDBLOCK})
        EXPECT_EQ(PortErrorMeaning(ECommError("", busy)), "in use by another program") << busy;
}

}  // namespace
}  // namespace cv3
