// cv3 tnf list and cv3 tnf edit, run as a user would: each operation's effect read back through
// `tnf list --json`, the favourite entries after deletes and moves, failures that leave the file, and
// edited lists that build verified images.
#include "channel/TnfTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cv3 {
namespace {

using test::RunCv3;

// The text of `json` after `"key": ` up to the next `end`, from `from` on.
std::string After(const std::string& json, const std::string& key, std::size_t from, char end) {
    // The 4 covers the two quotation marks, the colon and the blank: for "number" the value starts
    // 10 characters after the match. The key has to be there, as the position found is not
    // checked.
    const std::size_t start = json.find("\"" + key + "\": ", from) + key.size() + 4;
    return json.substr(start, json.find(end, start) - start);
}

// The services of `tnf list --json FILE` as "Echo; Alpha News 0/0 | Radio Two" (TV | radio, each
// name followed by the favourite lists that hold it), checked to be numbered 1, 2, ... in order.
std::string Listing(const std::filesystem::path& file) {
    const auto r = RunCv3({"tnf", "list", "--json", file.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string out;
    // Values come back from After as they stand in the JSON, with their quotation marks, so the
    // kind is kept that way too. Starting with TV means that the first TV service gets no
    // separator.
    std::string kind = "\"tv\"";
    int expected = 1;
    // Each entry begins with its number, so the search for that text steps from one service to the
    // next; at + 1 moves past the current match.
    for (std::size_t at = r.out.find("{\"number\": "); at != std::string::npos;
         at = r.out.find("{\"number\": ", at + 1)) {
        // The numbers run on from the TV services to the radio services without starting again at
        // 1.
        EXPECT_EQ(After(r.out, "number", at, ','), std::to_string(expected++));
        const std::string type = After(r.out, "type", at, ',');
        // Reads up to the next comma, so the names used in these tests must not contain one.
        const std::string name = After(r.out, "name", at, ',');
        // substr(1) drops the opening bracket. Without the marks and commas, ["1/0", "1/3"]
        // becomes "1/0 1/3", as the blank after the comma stays.
        std::string favourites = After(r.out, "favourites", at, ']').substr(1);
        std::erase(favourites, '"');
        std::erase(favourites, ',');
        // A change of type puts " | " in front of the service, the very first service gets
        // nothing, and the others get "; ". The inner substr takes the quotation marks off the
        // name.
        out += (type != kind ? " | " : out.empty() ? "" : "; ") + name.substr(1, name.size() - 2) +
               (favourites.empty() ? "" : " " + favourites);
        kind = type;
    }
    return out;
}

// Gives each test its own directory with a fresh copy of the same five services, so a test may
// change the file in place without touching the others.
class TnfEdit : public ::testing::Test {
protected:
    void SetUp() override { test::WriteText(file_, test::EditFixture()); }
    // Returns the full path, for use as a command line argument from another working directory.
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        test::WriteText(dir_ / name, text);
        return dir_ / name;
    }
    test::TempDir dir_;
    // Has to come after dir_, because members are initialized in the order they are declared and
    // this one is built from it.
    const std::filesystem::path file_ = dir_ / "list.tnf";
};

TEST_F(TnfEdit, EachOperationGivesTheExpectedList) {
    // Names services in the three ways allowed, by name, by id and by number, with both kinds of
    // line end, an empty line and a comment among them. They are Radio One, Echo (id 10) and Alpha
    // News (number 2).
    const std::string set = Write("fav.txt", "Radio One\r\nid:10\n\n# a comment\n2\n").string();
    // The order comes from the number column, not from the lines: Delta (2) goes before Echo (3).
    // Delta is found by its name because 9-9-9 fits no service, and "alpha news" matches in spite
    // of its case. "Nobody" is passed over, and Radio Two, which is not listed, goes to the end of
    // the radio services.
    const std::string reference =
        Write("ref.txt", "# number;name;network-ts-service\n3;Echo;1-102-10\n1;Radio One;\n2;Delta;9-9-9\n"
                         "4;alpha news\n5;Nobody;1-101-99\n")
            .string();
    struct Case {
        std::vector<std::string> operations;
        std::string list;
    };
    // Sorting works on TV and radio apart, and equal keys keep their order: Echo and Delta share a
    // frequency, so Echo stays first. Favourites follow the service. Adding service 2 twice to 0/1
    // leaves one entry. The long name is cut to 29 characters, the last of which is a blank and is
    // dropped, leaving 28.
    const Case cases[] = {
        {{}, "Echo; Alpha News; Delta 0/0 | Radio Two 0/0; Radio One 1/0"},
        {{"--sort", "name"}, "Alpha News; Delta 0/0; Echo | Radio One 1/0; Radio Two 0/0"},
        {{"--sort", "frequency"}, "Alpha News; Echo; Delta 0/0 | Radio Two 0/0; Radio One 1/0"},
        {{"--sort", "provider"}, "Echo; Delta 0/0; Alpha News | Radio One 1/0; Radio Two 0/0"},
        {{"--sort", "id"}, "Echo; Alpha News; Delta 0/0 | Radio Two 0/0; Radio One 1/0"},
        {{"--delete", "1"}, "Alpha News; Delta 0/0 | Radio Two 0/0; Radio One 1/0"},
        {{"--delete", "3,id:50"}, "Echo; Alpha News | Radio Two 0/0"},
        {{"--delete-match", "RADIO"}, "Echo; Alpha News; Delta 0/0"},
        {{"--move", "3:1"}, "Delta 0/0; Echo; Alpha News | Radio Two 0/0; Radio One 1/0"},
        {{"--move", "5:4"}, "Echo; Alpha News; Delta 0/0 | Radio One 1/0; Radio Two 0/0"},
        {{"--rename", "2=Alpha Info"}, "Echo; Alpha Info; Delta 0/0 | Radio Two 0/0; Radio One 1/0"},
        {{"--rename", "id:40=Delta Twenty Nine Characters and more", "--cut"},
         "Echo; Alpha News; Delta Twenty Nine Characters 0/0 | Radio Two 0/0; Radio One 1/0"},
        {{"--fav-add", "0/1:1,2", "--fav-add", "0/1:2"},
         "Echo 0/1; Alpha News 0/1; Delta 0/0 | Radio Two 0/0; Radio One 1/0"},
        {{"--fav-remove", "0/0:3"}, "Echo; Alpha News; Delta | Radio Two 0/0; Radio One 1/0"},
        {{"--fav-clear", "0/0"}, "Echo; Alpha News; Delta | Radio Two; Radio One 1/0"},
        {{"--fav-set", "1/3", set}, "Echo 1/3; Alpha News 1/3; Delta 0/0 | Radio Two 0/0; Radio One 1/0 1/3"},
        {{"--order-by", reference}, "Delta 0/0; Echo; Alpha News | Radio One 1/0; Radio Two 0/0"},
        // Each operation sees the list the one before left: after the delete, 2 is Delta.
        {{"--delete", "1", "--move", "2:1", "--fav-add", "1/0:1"},
         "Delta 0/0 1/0; Alpha News | Radio Two 0/0; Radio One 1/0"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.operations) trace += a + " ";
        SCOPED_TRACE(trace);
        const auto out = dir_ / "out.tnf";
        // Takes away the last case's result, so that a run which wrote nothing can't pass on an
        // old file.
        std::filesystem::remove(out);
        std::vector<std::string> args{"tnf", "edit", file_.string(), "-o", out.string()};
        args.insert(args.end(), c.operations.begin(), c.operations.end());
        const auto r = RunCv3(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Listing(out), c.list);
        const auto check = RunCv3({"tnf", "check", out.string()});
        EXPECT_EQ(check.exitCode, 0) << check.out;
        // An edit must not only avoid faults: a list that the check warns about would fail here as
        // well.
        EXPECT_EQ(check.out.find("warning"), std::string::npos) << check.out;
    }
    // With -o the source is read and not replaced, whatever the operations do.
    EXPECT_EQ(test::ReadText(file_), test::EditFixture());
}

// Looks at the raw table, where favourites hold positions counted from 0 over TV and radio
// together. Deleting Echo turns {1, 3} into {0, 2} and {4} into {3}; moving Delta from 2 to 1 then
// gives {0, 1}. An edit that moved rows without renumbering would point the favourites at other
// services.
TEST_F(TnfEdit, FavouriteEntriesFollowTheirServicesInTheTable) {
    // Table before: Echo, Radio Two, Alpha News, Delta, Radio One; 0/0 = {1, 3}, 1/0 = {4}.
    const auto r = RunCv3({"tnf", "edit", file_.string(), "--delete", "1", "--move", "2:1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = test::ReadText(file_);
    const auto section = [&](const std::string& marker) {
        // Starts after the marker's line end and stops at the next section, with + 2 to keep the
        // line end of the last row.
        const std::size_t start = text.find(marker + "\r\n") + marker.size() + 2;
        return text.substr(start, text.find("\r\n[", start) + 2 - start);
    };
    // After the delete and the move of Delta before Alpha News the table is Radio Two, Delta,
    // Alpha News, Radio One: TV and radio keep their lines.
    EXPECT_EQ(section("[FAVORITE]"), "0\t0\t0\r\n0\t0\t1\r\n1\t0\t3\r\n");
    std::istringstream services(section("[SERVICE]"));
    std::string names;
    for (std::string line; std::getline(services, line);) {
        std::vector<std::string> fields;
        // Splits at tabs into 14 fields, of which 0 is the type and 12 the name. The carriage
        // return stays on the last field, as getline removes just the line feed.
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 14u) << line;
        names += fields[0] + " " + fields[12] + "; ";
    }
    EXPECT_EQ(names, "A Radio Two; V Delta; V Alpha News; A Radio One; ");
    // Without -o the file is replaced in place, and the list as it was is kept beside it.
    EXPECT_EQ(test::ReadText(dir_ / "list.tnf.bak"), test::EditFixture());
}

TEST_F(TnfEdit, AFailedOperationLeavesTheFileAndWritesNoBackup) {
    const std::string favourites = Write("fav.txt", "Echo\nNobody\n").string();
    struct Case {
        std::vector<std::string> operations;
        std::string err;
    };
    // Operations are all or nothing: in the first case the rename is valid, but the move after it
    // fails and the rename must not be kept. In the case with two deletes, the first takes Echo
    // away, so its id 10 is no longer found. TV services can't move to 4, because radio starts
    // there.
    const Case cases[] = {
        {{"--rename", "1=New", "--move", "9:1"}, "--move 9:1: there is no service 9: the list has 5 services"},
        {{"--move", "1:4"}, "--move 1:4: cannot move 1 \"Echo\" to 4: the TV services are numbers 1-3"},
        {{"--rename", "1=A name of thirty characters!!!"},
         "\"A name of thirty characters!!!\" has 30 characters, but the receiver's name field holds 29"},
        {{"--rename", "1=Sneaky [TS] name"}, "a name holding [TS] would read as a section marker"},
        {{"--rename", "1= padded"}, "the list drops blanks at the ends of a name"},
        {{"--delete", "1", "--delete", "id:10"}, "--delete id:10: no service has id 10"},
        {{"--fav-remove", "0/0:1"}, "1 \"Echo\" is not in favourite list 0/0"},
        {{"--fav-add", "2/0:1"}, "'2/0' is no favourite list"},
        {{"--fav-set", "0/1", favourites}, "fav.txt:2: no service is named \"Nobody\"; nothing was changed"},
        {{"--sort", "colour"}, "--sort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args{"tnf", "edit", "list.tnf"};
        args.insert(args.end(), c.operations.begin(), c.operations.end());
        const auto r = RunCv3(args, dir_.path());
        // Any code but 0 will do, since wrong usage and a failed operation share this table.
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(test::ReadText(file_), test::EditFixture());
        // The backup belongs to a replacement that takes place, so a failure must not leave one
        // either.
        EXPECT_FALSE(std::filesystem::exists(dir_ / "list.tnf.bak"));
    }
    // With --flash 1 the name field holds 19 characters.
    const auto r = RunCv3({"tnf", "edit", "list.tnf", "--flash", "1", "--rename", "1=Twenty characters!!!"}, dir_.path());
    EXPECT_NE(r.err.find("has 20 characters, but the receiver's name field holds 19"), std::string::npos) << r.err;
}

TEST_F(TnfEdit, TheBackupIsMadeOnTheFirstReplaceOnly) {
    // No operation means no replacement, and so no backup.
    ASSERT_EQ(RunCv3({"tnf", "edit", "list.tnf"}, dir_.path()).out, "list.tnf: no change\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "list.tnf.bak"));
    auto r = RunCv3({"tnf", "edit", "list.tnf", "--sort", "name"}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("wrote list.tnf (the old list is list.tnf.bak)"), std::string::npos) << r.out;
    const std::string sorted = test::ReadText(file_);
    // The second replacement must leave the backup alone: it holds the list from before the first
    // edit, not the sorted one in between. Otherwise the original would be lost on the second run.
    r = RunCv3({"tnf", "edit", "list.tnf", "--delete", "1"}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadText(dir_ / "list.tnf.bak"), test::EditFixture());
    EXPECT_NE(test::ReadText(file_), sorted);
    // A dry run shows the change as tnf diff does (Delta is 1 now) and writes nothing; an order
    // alone, which is no difference to tnf diff, is said in so many words.
    const std::string edited = test::ReadText(file_);
    r = RunCv3({"tnf", "edit", "list.tnf", "--delete", "1", "--dry-run"}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("deleted 1 service (1 \"Delta\") and 1 favourite entry\n[FAVORITE]\n"
                         "- favourite 0/0 service 40 on TS 1/102\n[SERVICE]\n- service 40 on TS 1/102: "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n2 differences: 2 removed\nlist.tnf: would change (dry run: nothing "
                         "written)\n"),
              std::string::npos)
        << r.out;
    // tnf diff ignores the order of services, so a sort by id gives "no difference" although Echo
    // would move ahead of Delta. The extra sentence tells the user that the file would still
    // change.
    r = RunCv3({"tnf", "edit", "list.tnf", "--sort", "id", "--dry-run"}, dir_.path());
    EXPECT_NE(r.out.find("no difference\nthe services change their order\n"), std::string::npos) << r.out;
    EXPECT_EQ(test::ReadText(file_), edited);
    // The list and its backup, so neither the dry runs nor the replacements left another file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

TEST_F(TnfEdit, ReportsFollowQuietAndStandardOutput) {
    // With -o - the list itself goes to stdout, so the report moves to stderr to keep the piped
    // list usable.
    auto r = RunCv3({"tnf", "edit", "list.tnf", "-o", "-", "--delete", "1"}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "deleted 1 service (1 \"Echo\")\n");
    test::WriteText(dir_ / "expected.tnf", r.out);
    EXPECT_EQ(Listing(dir_ / "expected.tnf"), "Alpha News; Delta 0/0 | Radio Two 0/0; Radio One 1/0");
    // -q silences the report, and --backup adds a copy with a tilde. It doesn't take the place of
    // the .bak made on the first replacement: both must hold the list from before the edit.
    r = RunCv3({"tnf", "edit", "list.tnf", "-q", "--delete", "1", "--backup"}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    // The list written in place must equal the one sent to stdout for the same operation.
    EXPECT_EQ(test::ReadText(file_), test::ReadText(dir_ / "expected.tnf"));
    EXPECT_EQ(test::ReadText(dir_ / "list.tnf.bak"), test::EditFixture());
    EXPECT_EQ(test::ReadText(dir_ / "list.tnf~"), test::EditFixture());
}

TEST_F(TnfEdit, WarnsOfAFavouriteListTheVariantDoesNotKeep) {
    // The entry is still accepted, with exit code 0: the list can hold it, though this variant's
    // images would not keep it.
    const auto twoBlock = RunCv3({"tnf", "edit", "list.tnf", "--flash", "0", "--fav-add", "0/2:1", "--dry-run"},
                                 dir_.path());
    EXPECT_EQ(twoBlock.exitCode, 0);
    EXPECT_EQ(twoBlock.err,
              "cv3: warning: --fav-add 0/2:1: flash variant 0 keeps favourite list 0 of each group only\n");
    // The same command for a variant that keeps the list, which shows that the warning depends on
    // the variant.
    const auto threeBlock = RunCv3({"tnf", "edit", "list.tnf", "--flash", "1", "--fav-add", "0/2:1", "--dry-run"},
                                   dir_.path());
    EXPECT_EQ(threeBlock.exitCode, 0);
    EXPECT_EQ(threeBlock.err, "");
}

// With no operation, edit is a read and a write, so it must change nothing in a list that is
// already in the writer's form.
TEST(TnfEditNoOperation, WritesTheWritersFormByteForByte) {
    test::TempDir dir;
    for (const char* name : {"small.tnf", "large.tnf"}) {
        SCOPED_TRACE(name);
        const auto out = dir / name;
        const auto r = RunCv3({"tnf", "edit", test::ExamplePath(name).string(), "-o", out.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(test::ExamplePath(name)));
    }
    // A list not in the writer's form comes out as tnf normalize writes it.
    test::WriteText(dir / "short.tnf", test::TnfText("[TS]\r\n0\t0\t11000\t27500\t0\t3\t1\t101\r\n[NETWORK]\r\n"
                                                     "[PROVIDER]\r\nP\r\n[FAVORITE]\r\n[SERVICE]\r\n"
                                                     "V\t1\t2\t3\t4\t5\t1\tFALSE\tFALSE\tFALSE\t0\t0\tOne\t0\r\n"
                                                     "[ANTENNA]\r\n[MENU]\r\n0\r\n"));
    // The sections are out of their usual order and the menu row has a single value. What
    // normalize makes of that is the measure, so that the two commands can't drift apart.
    ASSERT_EQ(RunCv3({"tnf", "normalize", "short.tnf", "normal.tnf"}, dir.path()).exitCode, 0);
    const auto r = RunCv3({"tnf", "edit", "short.tnf", "-o", "edited.tnf"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadBytes(dir / "edited.tnf"), test::ReadBytes(dir / "normal.tnf"));
}

// The images are verified by cv3 images itself; the list that comes back from them (as a receiver
// would upload them) differs from the edited one only as a trip through the receiver makes it.
TEST(TnfEditImages, AnEditedListBuildsVerifiedImagesForEveryFlashVariant) {
    test::TempDir dir;
    const auto edited = dir / "edited.tnf";
    // Each operation counts in the list the one before left. The example has 28 TV services, so
    // the delete takes a TV service (2) and a radio service (30), and the move from 20 to 1 stays
    // within TV. After that 30 is a radio service again, and the rename applies to the one moved
    // to the front.
    const auto r = RunCv3({"tnf", "edit", test::ExamplePath("small.tnf").string(), "-o", edited.string(), "--sort",
                           "name", "--delete", "2,30", "--move", "20:1", "--fav-clear", "0/0", "--fav-add",
                           "0/0:1,2,3", "--fav-add", "1/3:30", "--rename", "1=Renamed"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(RunCv3({"tnf", "check", edited.string()}).exitCode, 0);
    // One edited list is built for all eight variants. They differ in what they keep, such as the
    // length of names, so each needs its own directory and its own comparison.
    for (int flash = 0; flash <= 7; ++flash) {
        SCOPED_TRACE("flash " + std::to_string(flash));
        const auto out = dir / ("f" + std::to_string(flash));
        const auto images = RunCv3({"images", edited.string(), "-o", out.string(), "--menu", "3", "--flash",
                                    std::to_string(flash)});
        EXPECT_EQ(images.exitCode, 0) << images.err;
        EXPECT_NE(images.out.find("verified: "), std::string::npos) << images.out;
        const std::string f = std::to_string(flash), upload = (out / "upload.raw").string();
        const std::string back = (out / "back.tnf").string();
        // ASSERT ends the test if a step fails, because the next one reads the file it should have
        // written.
        ASSERT_EQ(RunCv3({"raw", "upload-file", (out / "Config.raw").string(), (out / "Service.raw").string(), upload,
                          "--flash", f})
                      .exitCode,
                  0);
        ASSERT_EQ(RunCv3({"raw2tnf", upload, back, "--menu", "3", "--flash", f}).exitCode, 0);
        // The option takes the menu variant first and then the flash variant, and both must be
        // those the images were built with; otherwise losses that belong to the trip would be
        // reported as differences.
        const auto diff = RunCv3({"tnf", "diff", edited.string(), back, "--expect-roundtrip", "3", f});
        EXPECT_EQ(diff.exitCode, 0) << diff.out;
    }
}

TEST(TnfList, FiltersAndTables) {
    test::TempDir dir;
    test::WriteText(dir / "list.tnf", test::EditFixture());
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Filters keep the numbers of the full list, so the radio services are still 4 and 5 and can
    // be passed to tnf edit as shown. Several filters must all hold: Echo is a TV service of Alpha
    // too, but has no "el" in its name. Text is matched without regard to case. The counts for
    // providers (3 and 2) and for transport streams (2 and 3) each add up to the five services.
    const Case cases[] = {
        {{"--radio"},
         "    #  type   name         sid    ts  frequency  pol  provider / favourites\n"
         "    4  radio  Radio Two     20     0      11000    0  Beta / 0/0\n"
         "    5  radio  Radio One     50     1      12000    1  Alpha / 1/0\n"},
        {{"--tv", "--provider", "alpha", "--match", "EL"},
         "    #  type   name     sid    ts  frequency  pol  provider / favourites\n"
         "    3  TV     Delta     40     1      12000    1  Alpha / 0/0\n"},
        {{"--fav", "1/0", "--json"},
         "{\"file\": \"list.tnf\", \"services\": [{\"number\": 5, \"type\": \"radio\", \"name\": \"Radio One\", "
         "\"service_id\": 50, \"ts\": 1, \"frequency\": 12000, \"polarisation\": 1, \"provider\": \"Alpha\", "
         "\"favourites\": [\"1/0\"]}]}\n"},
        {{"--providers"}, "provider  services  name\n       0         3  Alpha\n       1         2  Beta\n"},
        {{"--ts", "--json"},
         "{\"file\": \"list.tnf\", \"transport_streams\": [{\"ts\": 0, \"antenna\": 0, \"frequency\": 11000, "
         "\"symbol_rate\": 27500, \"polarisation\": 0, \"fec\": 3, \"onid\": 1, \"tsid\": 101, \"services\": 2, "
         "\"network\": \"Net\"}, {\"ts\": 1, \"antenna\": 0, \"frequency\": 12000, \"symbol_rate\": 27500, "
         "\"polarisation\": 1, \"fec\": 3, \"onid\": 1, \"tsid\": 102, \"services\": 3, \"network\": \"Net\"}]}\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"tnf", "list", "list.tnf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunCv3(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // The lists of a group are numbered 0 to 3, so 0/4 is wrong usage and not a list that happens
    // to be empty.
    EXPECT_EQ(RunCv3({"tnf", "list", "list.tnf", "--fav", "0/4"}, dir.path()).exitCode, 2);
}

}  // namespace
}  // namespace cv3
