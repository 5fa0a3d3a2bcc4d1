// A channel list taken through the receiver's images and back, compared with the original: the
// changes the trip makes are differences, every one of them expected by RoundTripModel, and a change
// made to the list that came back is still a difference.
#include "convert/RoundTrip.h"

#include "channel/TnfDiff.h"
#include "channel/TnfReader.h"
#include "convert/RawToTnf.h"
#include "support/RecordingMessageSink.h"
#include "support/TestSupport.h"
#include "support/UploadFile.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace cv3 {
namespace {

class RoundTripDiff : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(ReadTnfFile(test::ExamplePath(GetParam()), *original).ok()); }

    // The list a receiver of the variant gives back: images, upload file, RawToTnf, the TNF file read.
    std::unique_ptr<ChannelModel> Back(const test::RoundTripVariant v) {
        const test::UploadFile upload = test::MakeUploadFile(*original, v.menu, v.flash, 31);
        test::WriteBytes(dir / "upload.raw", upload.bytes);
        RawToTnf(dir / "upload.raw", dir / "back.tnf", v.menu, v.flash, 1);
        auto back = MakeChannelModel();
        EXPECT_TRUE(ReadTnfFile(dir / "back.tnf", *back).ok());
        return back;
    }

    std::unique_ptr<ChannelModel> Expected(const test::RoundTripVariant v) {
        TReceiverVariant variant;
        variant.pMenuType = v.menu;
        variant.pFlashType = v.flash;
        return RoundTripModel(*original, variant);
    }

    test::TempDir dir;
    RecordingMessageSink sink;
    ScopedMessageSink scoped{sink};
    std::unique_ptr<ChannelModel> original = MakeChannelModel();
};

TEST_P(RoundTripDiff, EveryVariantsChangesAreExpectedAndNothingElse) {
    for (const test::RoundTripVariant v : test::kRoundTripVariants) {
        SCOPED_TRACE("menu variant " + std::to_string(v.menu) + ", flash variant " + std::to_string(v.flash));
        const auto back = Back(v);
        const TnfDiff plain = DiffChannelModels(*original, *back);
        EXPECT_FALSE(plain.same());  // names cut, favourites renumbered, kinds cleared at the least
        const auto expected = Expected(v);
        const TnfDiff diff = DiffChannelModels(*original, *back, {expected.get()});
        const bool lost =
            back->services.wTVNum + back->services.wRadioNum < original->services.wTVNum + original->services.wRadioNum;
        if (!lost) {
            EXPECT_TRUE(diff.same()) << RenderTnfDiff(diff);
            EXPECT_EQ(diff.expected.size(), plain.changes.size());
            continue;
        }
        // The services the receiver had no room for are lost, and the only differences left.
        const std::size_t missing =
            original->services.wTVNum + original->services.wRadioNum - back->services.wTVNum - back->services.wRadioNum;
        EXPECT_EQ(diff.changes.size(), missing) << RenderTnfDiff(diff);
        EXPECT_TRUE(std::all_of(diff.changes.begin(), diff.changes.end(), [](const TnfRecordChange& c) {
            return c.section == tnf::Section::Service && c.kind == TnfChangeKind::Removed;
        }));
    }
}

TEST_P(RoundTripDiff, ChangesMadeAfterTheTripStillShow) {
    const test::RoundTripVariant v{3, 1};
    auto back = Back(v);
    DTServiceInfo& first = back->services.SVCInfo[0];
    ++first.wVideoPID;
    first.szServiceName.assign("Planted");
    back->transportStreams.TSInfo[0].SATTSInfo.dwFrequency += 500;
    back->menu.nPINCode = 4321;
    const auto expected = Expected(v);
    const TnfDiff diff = DiffChannelModels(*original, *back, {expected.get()});
    ASSERT_EQ(diff.changes.size(), 3u) << RenderTnfDiff(diff);
    EXPECT_EQ(diff.changes[0].section, tnf::Section::TS);
    EXPECT_EQ(diff.changes[1].section, tnf::Section::Service);
    ASSERT_EQ(diff.changes[1].changed.size(), 2u);
    EXPECT_EQ(diff.changes[1].changed[0].name, "wVideoPID");
    EXPECT_EQ(diff.changes[1].changed[1].name, "szServiceName");
    EXPECT_EQ(diff.changes[1].changed[1].after, "Planted");
    // The old value is the original's, not the name cut as the trip cuts it.
    const auto& services = original->services.SVCInfo;
    const auto same = std::find_if(services.begin(), services.end(), [&](const DTServiceInfo& s) {
        return s.wServiceId == first.wServiceId && s.pTSIndex == first.pTSIndex;
    });
    ASSERT_NE(same, services.end());
    EXPECT_EQ(diff.changes[1].changed[1].before, same->szServiceName.str());
    EXPECT_EQ(diff.changes[2].section, tnf::Section::Menu);
    EXPECT_EQ(diff.changes[2].changed[0].after, "4321");
}

// A receiver of 16 antenna slots gives back no antenna above slot 15: expected of a trip with 16 slots,
// lost on the way if the trip was meant to keep 32.
TEST_P(RoundTripDiff, AntennasBeyondTheReceiversSlotsAreExpectedOnlyForItsTrip) {
    original->antennas[20] = original->antennas[0];
    const test::UploadFile upload = test::MakeUploadFile(*original, 3, 1, 15);
    test::WriteBytes(dir / "upload.raw", upload.bytes);
    RawToTnf(dir / "upload.raw", dir / "back.tnf", 3, 1, 0);
    auto back = MakeChannelModel();
    ASSERT_TRUE(ReadTnfFile(dir / "back.tnf", *back).ok());

    TReceiverVariant variant;
    variant.pMenuType = 3;
    variant.pFlashType = 1;
    variant.lastAntenna = 15;
    EXPECT_TRUE(DiffChannelModels(*original, *back, {RoundTripModel(*original, variant).get()}).same());
    variant.lastAntenna = 31;
    const TnfDiff diff = DiffChannelModels(*original, *back, {RoundTripModel(*original, variant).get()});
    ASSERT_EQ(diff.changes.size(), 1u) << RenderTnfDiff(diff);
    EXPECT_EQ(diff.changes[0].key, "antenna slot 20");
    EXPECT_EQ(diff.changes[0].kind, TnfChangeKind::Removed);
}

INSTANTIATE_TEST_SUITE_P(Examples, RoundTripDiff, ::testing::Values("small.tnf", "large.tnf"));

}  // namespace
}  // namespace cv3
