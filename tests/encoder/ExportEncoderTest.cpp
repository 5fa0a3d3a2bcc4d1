// The encoder as the pipeline sees it: the shared library, bound at run time.
#include "zvrdll12.h"

#include "encoder/DownloadFile.h"
#include "support/TestSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace cv3 {
namespace {

// The library is opened and its two functions looked up by name for each test. RTLD_NOW resolves
// undefined symbols at load time, so a library with a missing dependency fails in dlopen, where
// dlerror gives the reason, and not at the first call.
class EncoderLibrary : public testing::Test {
protected:
    void SetUp() override {
        handle_ = dlopen((std::string(CV3_BIN_DIR) + "/libzvrdll12.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        encode_ = reinterpret_cast<EncodeTDFFunction>(dlsym(handle_, "EncodeTDF"));
        error_ = reinterpret_cast<EncodeTDFErrorFunction>(dlsym(handle_, "EncodeTDFError"));
        ASSERT_NE(encode_, nullptr);
        ASSERT_NE(error_, nullptr);
    }
    void TearDown() override {
        // gtest calls TearDown even when SetUp fails, so the handle can still be null here.
        if (handle_) dlclose(handle_);
    }

    void* handle_ = nullptr;
    EncodeTDFFunction encode_ = nullptr;
    EncodeTDFErrorFunction error_ = nullptr;
};

TEST_F(EncoderLibrary, ExportsOnlyTheEncoder) {
    // The mangled name of cv3::EncodeDownloadFile taking two const path references. dlsym gives
    // null for a name that the library does not export.
    EXPECT_EQ(dlsym(handle_, "_ZN3cv318EncodeDownloadFileERKNSt10filesystem4pathES3_"), nullptr);
}

TEST_F(EncoderLibrary, EncodesAndReportsFailuresWithoutThrowing) {
    test::TempDir dir;
    test::WriteBytes(dir / "Config.raw", std::vector<std::uint8_t>(8192, 0x5A));
    const std::string cfg = (dir / "tovix.cfg").string();
    const std::string out = (dir / "out.tdf").string();
    // FILE is a bare name and the test does not change directory, so the encoder has to find
    // Config.raw beside the descriptor.
    test::WriteText(cfg, "[header\r\n\tID\t\t\t=\t$00000000\r\n\tE_ID\t\t=\t$00000FFF\r\n\tver\t\t\t=\t3\r\n]\r\n"
                         "[Data\r\n\tFILE\t\t=\t\"Config.raw\"\r\n\tTYPE\t\t=\tflash\r\n\tCOMPRESSION\t=\tyes\r\n"
                         "\tADDRESS\t\t=   0\r\n]\r\n");
    ASSERT_EQ(encode_(cfg.c_str(), out.c_str()), 0) << error_();
    // After a success the text is empty, not null.
    EXPECT_STREQ(error_(), "");
    EXPECT_EQ(DownloadFile::Read(out).SectionBytes(0), std::vector<std::uint8_t>(8192, 0x5A));

    const struct {
        const char* descriptor;
        const char* output;
        std::string error;
    } failures[] = {
        {nullptr, out.c_str(), "no descriptor file name"},
        {cfg.c_str(), nullptr, "no output file name"},
        {cfg.c_str(), "", "no output file name"},
        {"/nonexistent/tovix.cfg", out.c_str(), "cannot read /nonexistent/tovix.cfg: "},
        {cfg.c_str(), "/nonexistent/out.tdf", "cannot create /nonexistent/out.tdf: "},
    };
    for (const auto& f : failures) {
        EXPECT_NE(encode_(f.descriptor, f.output), 0);
        // Only the start is compared, since the texts ending in a colon are followed by a reason
        // that is not spelled out here.
        EXPECT_EQ(std::string(error_()).substr(0, f.error.size()), f.error);
    }
    // The descriptor ends inside its first section. The message is compared whole and must replace
    // the one the last failure left.
    test::WriteText(cfg, "[header\n");
    EXPECT_NE(encode_(cfg.c_str(), out.c_str()), 0);
    EXPECT_EQ(std::string(error_()), cfg + ": line 1: the section opened here is not closed with \"]\"");
}

}  // namespace
}  // namespace cv3
