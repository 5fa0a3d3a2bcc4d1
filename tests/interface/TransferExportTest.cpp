// The transfer exports: always 2, and CV3GetLastError() says how the transfer ended.
#include "CV3Dll.h"
#include "encoder/DownloadFileWriter.h"
#include "interface/Boundary.h"
#include "interface/TransferExport.h"
#include "emulator/ReceiverEmulator.h"
#include "support/RecordingMessageSink.h"
#include "support/TestSupport.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace cv3 {
namespace {

TEST(TransferExports, ANullFileNameFailsBeforeAnyPortOpens) {
    EXPECT_EQ(UploadData(0, 0, nullptr), 2);
    EXPECT_STREQ(CV3GetLastError(), "FileName is a null pointer");
    EXPECT_EQ(DownloadData(1, 1, nullptr), 2);
    EXPECT_STREQ(CV3GetLastError(), "FileName is a null pointer");
}

// The export's body, with the dialog pointed at a device of the test's choosing.
class TransferExportBody : public ::testing::Test {
protected:
    RecordingMessageSink sink;
    ScopedMessageSink recording{sink};
    test::TempDir dir;
};

TEST_F(TransferExportBody, FailuresAreTheLastError) {
    UploadDialog upload;
    upload.SetPort((dir / "no-tty").string(), br9600);
    upload.SetFileName(dir / "up.raw");
    BeginExportCall();
    EXPECT_EQ(RunTransferExport(upload), 2);
    EXPECT_EQ(LastError(), std::string(kErrorAccessingPort) + " (Error: 2) No such file or directory\rPort: " + (dir / "no-tty").string());

    DownloadDialog download;
    download.SetPort((dir / "no-tty").string(), br9600);
    download.SetFileName(dir / "missing.tdf");
    BeginExportCall();
    EXPECT_EQ(RunTransferExport(download), 2);
    EXPECT_EQ(LastError(), "cannot read " + (dir / "missing.tdf").string() + ": No such file or directory");
    // Shown in the headless error box as well.
    EXPECT_EQ(sink.Texts(RecordingMessageSink::Message::Kind::Error).size(), 2u);
}

TEST_F(TransferExportBody, ACompletedDownloadLeavesNoError) {
    const std::vector<std::uint8_t> section = {1, 2, 3, 4, 5};
    test::WriteBytes(dir / "file.tdf", BuildDownloadFile(0x12345000, 0x12345FFF, 3, {{0x10, SectionType::Flash, true, section}}));
    EmulatorOptions options;
    options.mode = EmulatorOptions::Mode::Download;
    options.memory = dir / "memory.bin";
    auto receiver = std::make_unique<ReceiverEmulator>(options);
    const std::string device = receiver->DevicePath();
    std::string receiverError;
    std::thread thread([&] {
        try {
            receiver->Run();
        } catch (const std::exception& e) {
            receiverError = e.what();
            // The line goes with the receiver: the PC's side ends at once with the disconnect
            // instead of waiting for its silence limit.
            receiver.reset();
        }
    });
    DownloadDialog dialog;
    dialog.SetPort(device, br115200);
    dialog.SetFileName(dir / "file.tdf");
    SetLastError("from before");
    BeginExportCall();
    EXPECT_EQ(RunTransferExport(dialog), 2);
    thread.join();
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(receiverError, "");
    const auto memory = test::ReadBytes(dir / "memory.bin");
    EXPECT_EQ(std::vector<std::uint8_t>(memory.begin() + 0x10, memory.begin() + 0x15), section);
    EXPECT_EQ(memory[0x0F], 0xFF);
    EXPECT_EQ(memory[0x15], 0xFF);
}

}  // namespace
}  // namespace cv3
