// TnfToTDF as a host calls it, end to end: the download file it writes holds exactly the images that
// cv3 images builds, read back with cv3 tdf extract.
#include "CV3Dll.h"

#include "support/TestSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Converts a TNF file through the export, then has cv3 build the images separately and take the
// download file apart, so that the two results can be compared byte for byte. The fixture gives
// each test an empty current directory, because relative output names land there. The names below
// are files that must not be found in that directory after a call, whether it succeeded or failed.
const char* const kWorkingFiles[] = {"Config.raw", "Service.raw", "tovix.cfg"};

// Runs the test body in a fresh current directory, as a host would have one.
class TnfToTdfExport : public testing::Test {
protected:
    // The old directory is noted before anything changes, so that TearDown can go back to it.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::create_directories(dir_ / "work");
        fs::current_path(dir_ / "work");
    }
    // Runs before the members are destroyed, so the process has already left the directory when
    // dir_ goes.
    void TearDown() override { fs::current_path(previous_); }

    void ExpectNoWorkingFiles() {
        for (const char* name : kWorkingFiles) {
            std::error_code ec;
            // symlink_status looks at the name itself, so even a symbolic link that points nowhere
            // counts as a leftover.
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "work" / name, ec))) << name;
        }
    }

    cv3::test::TempDir dir_;
    fs::path previous_;
};

TEST_F(TnfToTdfExport, DownloadFileHoldsTheImagesOfEveryLayout) {
    const struct {
        int menu, flash, antennaFlag;
        const char* antennas;  // what the antenna flag stands for
        const char* serviceFile;
    } cases[] = {
        {0, 0, 0, "16", "b0000.bin"},    // two-block
        {3, 1, 1, "32", "a0000.bin"},    // three-block
        {5, 2, 255, "32", "b0000.bin"},  // two-block, any non-zero flag is 32 slots
        {6, 7, 2, "32", "a0000.bin"},    // three-block
    };
    const std::string tnf = cv3::test::ExamplePath("small.tnf").string();
    for (const auto& c : cases) {
        // Keeps the outputs of the cases apart: the third one writes 5-2-255.tdf, images-5-2-255
        // and extracted-5-2-255.
        const std::string tag = std::to_string(c.menu) + "-" + std::to_string(c.flash) + "-" + std::to_string(c.antennaFlag);
        SCOPED_TRACE(tag);
        const std::string out = tag + ".tdf";
        TnfToTDF(tnf.c_str(), out.c_str(), static_cast<unsigned char>(c.menu), static_cast<unsigned char>(c.flash),
                 static_cast<unsigned char>(c.antennaFlag), 0x12345678);
        // Stops the test here, since the steps below would only fail again on a download file that
        // was not written.
        ASSERT_STREQ(CV3GetLastError(), "");
        ExpectNoWorkingFiles();

        const fs::path images = dir_ / ("images-" + tag);
        const fs::path extracted = dir_ / ("extracted-" + tag);
        cv3::test::CommandResult r = cv3::test::RunCv3({"images", tnf, "-o", images.string(), "--menu",
                                                        std::to_string(c.menu), "--flash", std::to_string(c.flash),
                                                        "--antennas", c.antennas, "--system-id", "0x12345678"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = cv3::test::RunCv3({"tdf", "extract", out, "-o", extracted.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto config = cv3::test::ReadBytes(images / "Config.raw");
        // The extracted files are named after their hexadecimal addresses. The configuration is
        // stored twice, at 0 and at 2000, while the address of the service image depends on the
        // layout.
        EXPECT_EQ(cv3::test::ReadBytes(extracted / "0.bin"), config);
        EXPECT_EQ(cv3::test::ReadBytes(extracted / "2000.bin"), config);
        EXPECT_EQ(cv3::test::ReadBytes(extracted / c.serviceFile), cv3::test::ReadBytes(images / "Service.raw"));
        // Two copies of the configuration and one service image; a stray section would make a
        // fourth file.
        EXPECT_EQ(std::distance(fs::directory_iterator(extracted), fs::directory_iterator()), 3);

        r = cv3::test::RunCv3({"tdf", "info", out});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The low twelve bits of the system ID do not appear in the file's ID: 0x12345678 becomes
        // $12345000.
        EXPECT_NE(r.out.find("ID    $12345000"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("checksums: ok"), std::string::npos) << r.out;
    }
}

TEST_F(TnfToTdfExport, FailuresAreRecordedAndWriteNothing) {
    const std::string tnf = cv3::test::ExamplePath("small.tnf").string();
    // Written into the current directory, so the bare name wrong.tnf in the table finds it.
    cv3::test::WriteText(dir_ / "work/wrong.tnf", "[NOT A CHANNEL LIST]\r\n");
    const struct {
        const char* in;
        const char* out;
        const char* error;
    } cases[] = {
        {nullptr, "out.tdf", "InName is a null pointer"},
        {tnf.c_str(), nullptr, "OutName is a null pointer"},
        {tnf.c_str(), "", "no output file name"},  // reaches the encoder as a null pointer
        {"wrong.tnf", "out.tdf", "wrong.tnf: Corrupt data table.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        testing::internal::CaptureStderr();
        TnfToTDF(c.in, c.out, 0, 0, 0, 0);
        // The capture ends before the checks, so that their own output is not swallowed and the
        // next round can start a new one.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(CV3GetLastError()), c.error);
        EXPECT_FALSE(fs::exists(dir_ / "work/out.tdf"));
        ExpectNoWorkingFiles();
        // A corrupt table is also reported on stderr, and there without the file name that the
        // last error puts in front.
        if (std::string(c.error).find("Corrupt") != std::string::npos) {
            EXPECT_NE(err.find("error: Corrupt data table.."), std::string::npos) << err;
        }
    }
}

// Inside a host the encoder is looked for beside libCV3Dll.so, wherever the host keeps it: a copy
// of the library next to the recording stand-in uses the stand-in, not the encoder beside the test.
TEST_F(TnfToTdfExport, LoadsTheEncoderBesideTheLibrary) {
    fs::create_directories(dir_ / "host");
    fs::copy_file(fs::path(CV3_BIN_DIR) / "libCV3Dll.so", dir_ / "host/libCV3Dll.so");
    fs::copy_file(fs::path(CV3_BIN_DIR) / "fakes/recording/libzvrdll12.so", dir_ / "host/libzvrdll12.so");
    // The copy is opened by its full path, and RTLD_LOCAL keeps its symbols from serving libraries
    // loaded later.
    void* library = dlopen((dir_ / "host/libCV3Dll.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Both functions are looked up in the copy, because a direct call would go to the library this
    // program already uses. decltype takes the signature from the header, so the two cannot drift
    // apart.
    const auto convert = reinterpret_cast<decltype(&TnfToTDF)>(dlsym(library, "TnfToTDF"));
    const auto lastError = reinterpret_cast<decltype(&CV3GetLastError)>(dlsym(library, "CV3GetLastError"));
    ASSERT_NE(convert, nullptr);
    ASSERT_NE(lastError, nullptr);

    convert(cv3::test::ExamplePath("small.tnf").c_str(), "out.tdf", 0, 1, 0, 0);
    EXPECT_STREQ(lastError(), "");
    const std::string received = cv3::test::ReadText(dir_ / "work/out.tdf");
    EXPECT_EQ(received.rfind("[header\r\n", 0), 0u) << received;
    EXPECT_NE(received.find("\tADDRESS\t\t=   $a0000\r\n"), std::string::npos) << received;
    ExpectNoWorkingFiles();
    // Comes last: the function pointers and the error text belong to the library and are not to be
    // used afterwards.
    dlclose(library);
}

}  // namespace
