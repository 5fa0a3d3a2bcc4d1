// The view the machine calls from the port's event thread: every call reaches the window's view, in
// order, when the GUI thread plays them back.
#include "transfer/PostedTransferView.h"

#include "support/TransferFakes.h"
#include "toolkit/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace cv3 {
namespace {

TEST(PostedTransferView, CallsFromAnotherThreadArePlayedBackInOrderAndComplete) {
    HeadlessLoop loop;
    PostedTransferView posted(loop);
    EXPECT_FALSE(posted.Pending());
    // All the calls come from this second thread: 101 pairs, then five single ones. None can reach
    // a view yet, because nothing has played them back.
    std::thread machine([&] {
        for (int percent = 0; percent <= 100; ++percent) {
            posted.SetProgress(percent);
            posted.SetLabel2("[" + std::to_string(percent) + "/98]");
        }
        posted.SetLabel1("status");
        posted.SetLabel3("retry");
        posted.Warning("note");
        posted.ErrorBox("failed");
        posted.Close();
    });
    machine.join();
    EXPECT_TRUE(posted.Pending());
    // The wake-up the first call posted ends the wait at once.
    loop.RunUntil([&] { return posted.Pending(); });
    test::ScriptView view;
    // Closed() follows the playback, not the posting: Close was queued before the join, yet the
    // answer stays false until PlayBack has handed it to the view.
    EXPECT_FALSE(posted.Closed());
    posted.PlayBack(view);
    EXPECT_FALSE(posted.Pending());
    EXPECT_TRUE(posted.Closed());
    // ASSERT rather than EXPECT, since the loop below indexes up to 100 and would read past the
    // end of a shorter list.
    ASSERT_EQ(view.progress.size(), 101u);
    for (int percent = 0; percent <= 100; ++percent) {
        EXPECT_EQ(view.progress[std::size_t(percent)], percent);
        EXPECT_EQ(view.label2[std::size_t(percent)], "[" + std::to_string(percent) + "/98]");
    }
    EXPECT_EQ(view.label1, std::vector<std::string>{"status"});
    EXPECT_EQ(view.label3, std::vector<std::string>{"retry"});
    EXPECT_EQ(view.warnings, std::vector<std::string>{"note"});
    EXPECT_EQ(view.errors, std::vector<std::string>{"failed"});
    EXPECT_EQ(view.closes, 1);
}

// A view whose error box plays back again, as a box's own loop might.
class ReenteringView final : public TransferView {
public:
    explicit ReenteringView(PostedTransferView& posted) : posted_(posted) {}
    void SetLabel1(std::string_view text) override { seen.emplace_back(text); }
    void SetLabel2(std::string_view text) override { seen.emplace_back(text); }
    void SetLabel3(std::string_view) override {}
    void SetProgress(int) override {}
    void ErrorBox(std::string_view text) override {
        seen.emplace_back(text);
        // Posted while "queued after the box" still waits behind the box, so it has to come after
        // that text; the nested PlayBack must not bring it forward.
        posted_.SetLabel2("after the box");
        posted_.PlayBack(*this);
    }
    void Warning(std::string_view) override {}
    void Close() override {}
    // One list for labels and box texts, so that the order between different kinds of call can be
    // compared.
    std::vector<std::string> seen;

private:
    PostedTransferView& posted_;
};

TEST(PostedTransferView, APlaybackInsideAnotherKeepsTheOrder) {
    HeadlessLoop loop;
    PostedTransferView posted(loop);
    ReenteringView view(posted);
    posted.ErrorBox("box");
    posted.SetLabel1("queued after the box");
    posted.PlayBack(view);
    // What was posted from inside the box is still queued when the outer playback returns; the
    // second playback delivers it.
    EXPECT_TRUE(posted.Pending());
    posted.PlayBack(view);
    EXPECT_EQ(view.seen, (std::vector<std::string>{"box", "queued after the box", "after the box"}));
}

}  // namespace
}  // namespace cv3
