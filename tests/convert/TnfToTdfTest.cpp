// The TnfToTDF pipeline through cv3 tnf2tdf and TfrmTnfToTdf: what reaches the encoder, the working
// files in the current directory, the binding of the encoder library, and pipelines side by side.
#include "image/CfgDescriptor.h"
#include "convert/TfrmTnfToTdf.h"
#include "encoder/DownloadFile.h"
#include "support/Cv3Process.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// The working files still present in `dir` (a dangling link counts).
std::vector<std::string> WorkingFilesIn(const fs::path& dir) {
    std::vector<std::string> found;
    for (const char* name : {kConfigRawName, kServiceRawName, kDescriptorName}) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(dir / name, ec))) found.emplace_back(name);
    }
    return found;
}

// A copy of cv3 alone in `dir`, with the stand-in encoder `fake` beside it ("" for none).
fs::path InstallCv3(const fs::path& dir, const std::string& fake) {
    fs::create_directories(dir);
    fs::copy_file(fs::path(CV3_BIN_DIR) / "cv3", dir / "cv3");
    fs::permissions(dir / "cv3", fs::perms::owner_all);
    if (!fake.empty())
        fs::copy_file(fs::path(CV3_BIN_DIR) / "fakes" / fake / "libzvrdll12.so", dir / "libzvrdll12.so");
    return dir / "cv3";
}

// The images `cv3 images` builds for the variant `args`, read from `dir`.
struct Images {
    std::vector<std::uint8_t> config;
    std::vector<std::uint8_t> service;
};

Images BuildImages(const fs::path& tnf, const std::vector<std::string>& variant, const fs::path& dir) {
    std::vector<std::string> args = {"images", tnf.string(), "-o", dir.string()};
    args.insert(args.end(), variant.begin(), variant.end());
    const test::CommandResult r = test::RunCv3(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return {test::ReadBytes(dir / kConfigRawName), test::ReadBytes(dir / kServiceRawName)};
}

void ExpectHolds(const fs::path& tdf, const Images& images, std::uint32_t serviceAddress) {
    const DownloadFile file = DownloadFile::Read(tdf);
    EXPECT_TRUE(file.Verify().empty());
    ASSERT_EQ(file.sections().size(), 3u);
    const std::uint32_t addresses[] = {0, 0x2000, serviceAddress};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(file.sections()[i].address, addresses[i]);
        EXPECT_EQ(file.SectionBytes(i), i < 2 ? images.config : images.service) << tdf << " section " << i + 1;
    }
}

TEST(TnfToTdf, Cv3ConvertsAndReportsWhatItWrote) {
    test::TempDir dir;
    const test::CommandResult r = test::RunCv3(
        {"tnf2tdf", test::ExamplePath("large.tnf").string(), "out.tdf", "--menu", "0", "--flash", "3"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("services written: 1001 of 1400 TV, 400 of 400 radio (the rest were left out"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("download file out.tdf: " + std::to_string(fs::file_size(dir / "out.tdf")) + " bytes"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("cv3: warning: "), std::string::npos) << r.err;
    EXPECT_TRUE(WorkingFilesIn(dir.path()).empty());
    ExpectHolds(dir / "out.tdf",
                BuildImages(test::ExamplePath("large.tnf"), {"--menu", "0", "--flash", "3"}, dir / "images"), 0xB0000);

    // An existing output is kept without --force.
    const test::CommandResult again = test::RunCv3(
        {"tnf2tdf", test::ExamplePath("small.tnf").string(), "out.tdf", "--menu", "0", "--flash", "3"}, dir.path());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
}

// The descriptor handed to the encoder is the one MakeCFGFile writes, and the encoder finds the
// images it names: the recording stand-in copies the descriptor to the output.
TEST(TnfToTdf, TheEncoderReceivesTheDescriptor) {
    for (const int flash : {0, 1}) {
        test::TempDir dir;
        const fs::path cv3 = InstallCv3(dir / "bin", "recording");
        const test::CommandResult r =
            test::RunProgram(cv3,
                             {"tnf2tdf", test::ExamplePath("small.tnf").string(), "out.tdf", "--menu", "0", "--flash",
                              std::to_string(flash), "--system-id", "0x12345678"},
                             dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(test::ReadText(dir / "out.tdf"),
                  MakeCFGFile(SetupDefineValue(static_cast<std::uint8_t>(flash)), 0x12345678))
            << "flash " << flash;
        EXPECT_TRUE(WorkingFilesIn(dir.path()).empty());
    }
}

// Every way the pipeline can fail: exit 1 with the reason, no working file left behind, and the
// existing output as it was.
TEST(TnfToTdf, AFailureLeavesNoWorkingFileAndKeepsTheOldOutput) {
    const struct {
        const char* what;
        std::string tnf;        // text of in.tnf; empty: the input is missing
        const char* encoder;    // stand-in beside a copy of cv3; nullptr: the built cv3 and encoder
        const char* output;
        std::string error;
    } cases[] = {
        // The recording stand-in would replace out.tdf if it were called.
        {"wrong header", "[SOME OTHER FILE]\r\n", "recording", "out.tdf", "cv3: in.tnf: Corrupt data table.."},
        {"missing input", "", nullptr, "out.tdf", "cv3: in.tnf: No such file or directory\n"},
        {"number that does not convert", "[CALVORA V3 FILE]\r\n[FAVORITE]\r\n0\t0\t17 \r\n", nullptr, "out.tdf",
         "cv3: in.tnf:3: '17 ' is not a valid integer value\n"},
        {"no encoder library", test::ReadText(test::ExamplePath("small.tnf")), "", "out.tdf",
         "cannot load the download-file encoder: not in "},
        {"library without EncodeTDF", test::ReadText(test::ExamplePath("small.tnf")), "no-entry", "out.tdf",
         "cannot load the download-file encoder: libzvrdll12.so has no EncodeTDF"},
        {"no directory for the output", test::ReadText(test::ExamplePath("small.tnf")), nullptr, "missing/out.tdf",
         "cv3: missing/out.tdf: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        if (!c.tnf.empty()) test::WriteText(dir / "in.tnf", c.tnf);
        test::WriteText(dir / "out.tdf", "old");
        const std::vector<std::string> args = {"tnf2tdf", "in.tnf", c.output, "--menu", "0", "--flash", "0", "--force"};
        const test::CommandResult r = c.encoder ? test::RunProgram(InstallCv3(dir / "bin", c.encoder), args, dir.path())
                                                : test::RunCv3(args, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(test::ReadText(dir / "out.tdf"), "old");
        EXPECT_TRUE(WorkingFilesIn(dir.path()).empty());
    }
}

// A library planted in the current directory under the encoder's name is never loaded, even when
// none lies beside the program.
TEST(TnfToTdf, NeverLoadsTheEncoderFromTheCurrentDirectory) {
    test::TempDir dir;
    const fs::path cv3 = InstallCv3(dir / "bin", "");
    fs::create_directories(dir / "work");
    fs::copy_file(fs::path(CV3_BIN_DIR) / "fakes/recording/libzvrdll12.so", dir / "work/libzvrdll12.so");
    const test::CommandResult r = test::RunProgram(
        cv3, {"tnf2tdf", test::ExamplePath("small.tnf").string(), "out.tdf", "--menu", "0", "--flash", "0"},
        dir / "work");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot load the download-file encoder"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "work/out.tdf"));
    EXPECT_TRUE(WorkingFilesIn(dir / "work").empty());
}

// The pipeline runs in a private directory: the user's own files of the working files' names, links
// among them, stay as they were.
TEST(TnfToTdf, TheUsersFilesOfTheWorkingFileNamesAreLeftAlone) {
    test::TempDir dir;
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "elsewhere");
    test::WriteText(dir / "elsewhere/precious", "precious");
    test::WriteText(dir / "work" / kConfigRawName, "my own");
    fs::create_symlink(dir / "elsewhere/precious", dir / "work" / kServiceRawName);
    fs::create_symlink(dir / "elsewhere/precious", dir / "work" / kDescriptorName);

    const test::CommandResult r = test::RunCv3(
        {"tnf2tdf", test::ExamplePath("small.tnf").string(), "out.tdf", "--menu", "2", "--flash", "6"}, dir / "work");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadText(dir / "elsewhere/precious"), "precious");
    EXPECT_EQ(test::ReadText(dir / "work" / kConfigRawName), "my own");
    EXPECT_EQ(fs::read_symlink(dir / "work" / kServiceRawName), dir / "elsewhere/precious");
    EXPECT_EQ(fs::read_symlink(dir / "work" / kDescriptorName), dir / "elsewhere/precious");
    ExpectHolds(dir / "work/out.tdf",
                BuildImages(test::ExamplePath("small.tnf"), {"--menu", "2", "--flash", "6"}, dir / "images"), 0xA0000);
}

// Without --force an output is never replaced, not by a second conversion that finishes first: of
// two to one OUT, however they overlap, one writes it and the other fails, leaving it alone.
TEST(TnfToTdf, OfTwoConversionsToOneOutputOneWins) {
    test::TempDir dir;
    const std::string tnf = test::ExamplePath("large.tnf").string();
    test::CommandResult results[2];
    std::thread first([&] { results[0] = test::RunCv3({"tnf2tdf", tnf, "out.tdf", "--menu", "0", "--flash", "0"}, dir.path()); });
    std::thread second([&] { results[1] = test::RunCv3({"tnf2tdf", tnf, "out.tdf", "--menu", "4", "--flash", "7"}, dir.path()); });
    first.join();
    second.join();
    const int winner = results[0].exitCode == 0 ? 0 : 1;
    EXPECT_EQ(results[winner].exitCode, 0) << results[winner].err;
    EXPECT_EQ(results[1 - winner].exitCode, 1);
    // Refused before it began, or when its output was to take its place.
    const std::string& refused = results[1 - winner].err;
    EXPECT_TRUE(refused.find("out.tdf already exists") != std::string::npos ||
                refused.find("out.tdf appeared while it was written; it is not replaced") != std::string::npos)
        << refused;
    const std::vector<std::string> variants[2] = {{"--menu", "0", "--flash", "0"}, {"--menu", "4", "--flash", "7"}};
    ExpectHolds(dir / "out.tdf", BuildImages(tnf, variants[winner], dir / "images"), winner == 0 ? 0xB0000 : 0xA0000);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);  // out.tdf and images: no temporary left
}

// Both pipelines use the same working file names; the directory lock makes the second wait, so each
// download file holds its own images.
TEST(TnfToTdf, TwoProcessesInOneDirectoryBothSucceed) {
    test::TempDir dir;
    fs::create_directories(dir / "work");
    const std::string tnf = test::ExamplePath("large.tnf").string();
    test::CommandResult results[2];
    std::thread first([&] {
        results[0] = test::RunCv3({"tnf2tdf", tnf, "a.tdf", "--menu", "0", "--flash", "0"}, dir / "work");
    });
    std::thread second([&] {
        results[1] = test::RunCv3({"tnf2tdf", tnf, "b.tdf", "--menu", "4", "--flash", "7", "--antennas", "16"},
                                  dir / "work");
    });
    first.join();
    second.join();
    EXPECT_EQ(results[0].exitCode, 0) << results[0].err;
    EXPECT_EQ(results[1].exitCode, 0) << results[1].err;
    ExpectHolds(dir / "work/a.tdf", BuildImages(tnf, {"--menu", "0", "--flash", "0"}, dir / "a"), 0xB0000);
    ExpectHolds(dir / "work/b.tdf",
                BuildImages(tnf, {"--menu", "4", "--flash", "7", "--antennas", "16"}, dir / "b"), 0xA0000);
    EXPECT_TRUE(WorkingFilesIn(dir / "work").empty());
}

// The same within one process: the lock is taken per pipeline, not per process.
TEST(TnfToTdf, TwoThreadsInOneDirectoryBothSucceed) {
    test::TempDir dir;
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    const std::string tnf = test::ExamplePath("large.tnf").string();
    TTnfToTdfSummary summaries[2];
    std::string errors[2];
    const auto run = [&](int i, const char* out, std::uint8_t flash) {
        try {
            TfrmTnfToTdf frmTnfToTdf;
            frmTnfToTdf.Init(tnf.c_str(), out, 0, flash, 1, 0);
            summaries[i] = frmTnfToTdf.Running();
        } catch (const std::exception& e) {
            errors[i] = e.what();
        }
    };
    std::thread first(run, 0, "a.tdf", 0);
    std::thread second(run, 1, "b.tdf", 1);
    first.join();
    second.join();
    fs::current_path(previous);
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(summaries[0].outputSize, fs::file_size(dir / "a.tdf"));
    ExpectHolds(dir / "a.tdf", BuildImages(tnf, {"--menu", "0", "--flash", "0"}, dir / "a"), 0xB0000);
    ExpectHolds(dir / "b.tdf", BuildImages(tnf, {"--menu", "0", "--flash", "1"}, dir / "b"), 0xA0000);
    EXPECT_TRUE(WorkingFilesIn(dir.path()).empty());
}

// Init copies both names: a caller may reuse its buffers before Running.
TEST(TnfToTdf, InitCopiesTheNames) {
    test::TempDir dir;
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    std::string in = test::ExamplePath("small.tnf").string();
    std::string out = "named.tdf";
    std::string error;
    TTnfToTdfSummary summary;
    try {
        TfrmTnfToTdf frmTnfToTdf;
        frmTnfToTdf.Init(in.c_str(), out.c_str(), 3, 4, 1, 0);
        in.assign(in.size(), 'x');
        out.assign(out.size(), 'y');
        summary = frmTnfToTdf.Running();
    } catch (const std::exception& e) {
        error = e.what();
    }
    fs::current_path(previous);
    EXPECT_EQ(error, "");
    ASSERT_TRUE(fs::exists(dir / "named.tdf"));
    EXPECT_EQ(summary.outputSize, fs::file_size(dir / "named.tdf"));
    EXPECT_FALSE(fs::exists(dir / out));
    ExpectHolds(dir / "named.tdf", BuildImages(test::ExamplePath("small.tnf"), {"--menu", "3", "--flash", "4"}, dir / "i"),
                0xA0000);
}

// cv3 ended by a signal while the encoder runs leaves no private directory behind, nor the working
// files in it, and the output is not there.
TEST(TnfToTdf, AKilledRunLeavesNoPrivateDirectory) {
    test::TempDir dir;
    const fs::path cv3 = InstallCv3(dir / "bin", "stall");
    fs::create_directories(dir / "tmp");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        test::Cv3Process run(test::BuiltProgram{"/usr/bin/env"},
                             {"TMPDIR=" + (dir / "tmp").string(), cv3.string(), "tnf2tdf",
                              test::ExamplePath("small.tnf").string(), "out.tdf", "--menu", "0", "--flash", "0"},
                             dir.path());
        // The encoder has started its output: every working file is there.
        bool encoding = false;
        for (int wait = 0; wait < 3000 && !encoding; ++wait) {
            for (const auto& entry : fs::directory_iterator(dir / "tmp"))
                encoding |= fs::exists(entry.path() / "download.tdf");
            if (!encoding) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(encoding) << run.Wait().err;
        run.Signal(signal);
        run.Wait();
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
        EXPECT_FALSE(fs::exists(dir / "out.tdf"));
    }
}

}  // namespace
}  // namespace cv3
