// The edit operations on the model and the reference-list matcher, as the commands use them.
#include "channel/ReferenceOrder.h"
#include "channel/ServiceEdit.h"
#include "channel/ServiceListing.h"
#include "channel/TnfReader.h"
#include "channel/TnfTestSupport.h"
#include "channel/TnfWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

std::string Names(const ChannelModel& model) {
    std::string out;
    for (const ServiceRow& r : ListServices(model)) out += (out.empty() ? "" : ", ") + r.service->szServiceName.str();
    return out;
}

TEST(ServiceEdit, WithoutOperationsTheResultIsTheModel) {
    for (const char* name : {"small.tnf", "large.tnf"}) {
        SCOPED_TRACE(name);
        auto model = MakeChannelModel();
        ASSERT_TRUE(ReadTnfFile(test::ExamplePath(name), *model).ok());
        const auto result = ServiceEdit(*model).Result();
        EXPECT_TRUE(*result == *model);
        // Equality covers the models in memory; this also checks that saving gives back the
        // example file's text.
        EXPECT_EQ(SaveDataFile(*result), test::ReadText(test::ExamplePath(name)));
    }
}

TEST(ServiceEdit, AFailedOperationChangesNothing) {
    const auto model = test::ReadTnf(test::EditFixture());
    ServiceEdit edit(*model);
    // The second address is bad: the first is not deleted either.
    EXPECT_THROW(edit.Delete("1,7"), EditFailure);
    // Fills the list so that the failing removal below has a valid first address it could wrongly
    // have acted on; the clear then undoes this step, as the final comparison needs.
    edit.FavoriteAdd({0, 2}, "1,2,3,4,5");
    EXPECT_THROW(edit.FavoriteRemove({0, 2}, "1,id:99"), EditFailure);
    edit.FavoriteClear({0, 2});
    EXPECT_THROW(edit.FavoriteSet({0, 2}, {"1", "no such name"}), ListLineError);
    try {
        edit.FavoriteSet({0, 2}, {"", "2", "id:99"});
        ADD_FAILURE() << "no failure";
    } catch (const ListLineError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_STREQ(e.what(), "no service has id 99");
    }
    EXPECT_TRUE(*edit.Result() == *model);
}

TEST(ServiceEdit, AFullFavouriteListTakesNoMore) {
    std::string body = "[SERVICE]\r\n";
    // Makes 101 services, one more than the list holds, numbered 1 to 101 and named S0 to S100.
    for (int i = 0; i < 101; ++i)
        body += "V\t" + std::to_string(i + 1) + "\t0\t0\t0\t0\t1\tFALSE\tFALSE\tFALSE\t0\t0\tS" + std::to_string(i) + "\t0\r\n";
    const auto model = test::ReadTnf(test::TnfText(body));
    ServiceEdit edit(*model);
    std::string all;
    for (int i = 1; i <= 100; ++i) all += (i > 1 ? "," : "") + std::to_string(i);
    EXPECT_EQ(edit.FavoriteAdd({1, 1}, all), "favourite list 1/1: added 100, 100 entries");
    EXPECT_THROW(edit.FavoriteAdd({1, 1}, "101"), EditFailure);
    // Service 100 is already in the list and needs no room, so the full list reports it instead of
    // throwing.
    EXPECT_EQ(edit.FavoriteAdd({1, 1}, "100"), "favourite list 1/1: added 0 (1 already in it), 100 entries");
    EXPECT_EQ(edit.Result()->favorites.wFavNum[1][1], 100);
}

TEST(ReferenceOrder, ParsesNumbersNamesAndIds) {
    const auto lines = ParseReferenceList("# comment\r\n\r\n7;Name; with; semicolons;1-2-3\r\n2;Plain\n5;Empty ids;\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 2);
    EXPECT_EQ(lines[0].name, "Plain");
    EXPECT_FALSE(lines[0].ids);
    EXPECT_EQ(lines[1].name, "Empty ids");
    EXPECT_FALSE(lines[1].ids);
    EXPECT_EQ(lines[2].line, 3);
    EXPECT_EQ(lines[2].name, "Name; with; semicolons");
    EXPECT_EQ(lines[2].ids, (ServiceIds{1, 2, 3}));

    // Each text fails for a different reason: a number that is not one, ids with two parts instead
    // of three, and an id of 70000.
    for (const auto& [text, line] : {std::pair("1;A;1-2-3\nx;B;\n", 2), std::pair("1;A;1-2\n", 1),
                                     std::pair("1;A;1-2-70000\n", 1)}) {
        SCOPED_TRACE(text);
        try {
            ParseReferenceList(text);
            ADD_FAILURE() << "no failure";
        } catch (const ListLineError& e) {
            EXPECT_EQ(e.line(), line);
        }
    }
}

TEST(ReferenceOrder, MatchesByIdsThenNameAndLeavesTheRest) {
    const std::vector<ReferenceCandidate> candidates{
        {ServiceIds{1, 101, 10}, "One"},  {ServiceIds{1, 101, 11}, "Two"}, {std::nullopt, "Three"},
        {ServiceIds{1, 102, 10}, "four"}, {ServiceIds{1, 102, 12}, "Two"},
    };
    // "Two" by name goes to the first unmatched service of that name; ids win over a name elsewhere.
    const auto reference = ParseReferenceList("1;Two;1-102-12\n2;Two;\n3;Four;\n4;Three;1-1-1\n5;Nobody;1-101-10\n");
    const ReferenceMatch match = MatchReference(candidates, reference);
    EXPECT_EQ(match.byIds, 2u);
    EXPECT_EQ(match.byName, 3u);
    const std::vector<std::optional<std::size_t>> expected{4, 1, 3, 2, 0};
    EXPECT_EQ(match.rank, expected);
}

TEST(ServiceEdit, OrderByReportsWhatMatched) {
    const auto model = test::ReadTnf(test::EditFixture());
    ServiceEdit edit(*model);
    // Radio One and alpha news carry no ids and can match only by name, the latter despite its
    // case and missing last semicolon. Nobody is the one line that matches neither way.
    const auto reference = ParseReferenceList("3;Echo;1-102-10\n1;Radio One;\n2;Delta;9-9-9\n4;alpha news\n5;Nobody;1-101-99\n");
    EXPECT_EQ(edit.OrderBy(reference),
              "ordered by the reference: 4 of 5 services matched (1 by ids, 3 by name); 1 unmatched keep their "
              "order after them; 1 reference line matched no service");
    // Radio Two is not mentioned in the reference, so it stays after the matched services.
    EXPECT_EQ(Names(*edit.Result()), "Delta, Echo, Alpha News, Radio One, Radio Two");
}

}  // namespace
}  // namespace cv3
