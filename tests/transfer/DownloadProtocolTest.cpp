#include "transfer/DownloadProtocol.h"

#include "support/TransferFakes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace cv3 {
namespace {

using test::B;
using test::Bytes;
using test::Concat;
namespace fs = std::filesystem;

constexpr int kFileSize = 2000;

Bytes FileBytes() {
    Bytes bytes(kFileSize);
    for (int i = 0; i < kFileSize; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
    return bytes;
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t size) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + size));
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_DownAtSeen = false;
        test::WriteBytes(file, FileBytes());
        Start();
    }
    void Start() {
        line = test::ScriptLine();
        view = test::ScriptView();
        in = std::make_unique<TransferInFile>(file);
        down = std::make_unique<DownloadProtocol>(line, view, *in);
        down->StartDownloadtoIRD();
    }

    Bytes Rx(std::uint8_t b) { return RxEach({b}); }
    Bytes RxEach(const Bytes& bytes) { return test::Exchange(*down, line, bytes); }
    // Boot frame and reply; the receiver's answer to the reply's ETX is its first request's STX.
    void ToRequests() {
        ASSERT_EQ(RxEach(B({kSTX, kBootMark, kETX})), B({kACK, kACK, kACK, kSTX}));
        ASSERT_EQ(RxEach(B({kACK, kACK})), B({'A', kETX}));
    }
    // A data request after its STX: command, size, offset and the closing byte.
    Bytes Request(std::uint8_t command, int size, int offset) {
        return RxEach(B({kSTX, command, size >> 8, size & 0xFF, offset >> 16, (offset >> 8) & 0xFF, offset & 0xFF, 0x00}));
    }

    test::TempDir dir;
    fs::path file = dir / "channels.tdf";
    test::ScriptLine line;
    test::ScriptView view;
    std::unique_ptr<TransferInFile> in;
    std::unique_ptr<DownloadProtocol> down;
};

TEST_F(DownloadTest, ARequestIsServedInChunksOfAtMost128Bytes) {
    ToRequests();
    EXPECT_EQ(Request('B', 300, 1000), Concat(Bytes(8, kACK), B({kSTX})));
    EXPECT_EQ(Rx(kACK), Slice(FileBytes(), 1000, 128));
    EXPECT_EQ(Rx(kACK), Slice(FileBytes(), 1128, 128));
    EXPECT_EQ(Rx(kACK), Slice(FileBytes(), 1256, 44));
    EXPECT_EQ(Rx(kACK), B({kETX}));
    EXPECT_EQ(Rx(kSTX), B({})) << "the answer to the ETX is not part of the next request";
    EXPECT_EQ(Rx(0x55), B({})) << "waiting for a request: no answer";
    EXPECT_EQ(Rx(kSTX), B({kACK}));
    EXPECT_EQ(view.label2, (std::vector<std::string>{"[1000/2000]", "[1128/2000]", "[1256/2000]"}));
    EXPECT_EQ(view.progress, (std::vector<int>{50, 56, 62}));
}

TEST_F(DownloadTest, AZeroSizeRequestSendsAnEmptyChunkThenETX) {
    ToRequests();
    EXPECT_EQ(Request('B', 0, 5), Concat(Bytes(8, kACK), B({kSTX})));
    const int writes = line.writes;
    EXPECT_EQ(Rx(kACK), B({}));
    EXPECT_EQ(line.writes, writes) << "nothing goes out for an empty chunk";
    EXPECT_EQ(Rx(kACK), B({kETX}));
}

TEST_F(DownloadTest, TheClosingRequestIsAcknowledgedThreeTimesAndEndsTheDownload) {
    ToRequests();
    EXPECT_EQ(RxEach(B({kSTX, 'C', 0x99})), B({kACK, kACK, kACK}));
    EXPECT_EQ(down->Outcome().state, TransferOutcome::State::Completed);
    EXPECT_TRUE(line.closed);
    EXPECT_EQ(view.closes, 1);
    EXPECT_THROW(in->ReadAt(0, nullptr, 0), std::runtime_error) << "the file is closed";
    line.incoming.assign(5, 0x00);
    down->Comm1RxChar(5);
    EXPECT_EQ(line.writesAfterClose, 0);
}

TEST_F(DownloadTest, AnyCommandButCIsADataRequest) {
    for (std::uint8_t command : B({0x00, 'B', 'c', 0xFF, kSTX, kETX})) {
        g_DownAtSeen = false;
        Start();
        ToRequests();
        EXPECT_EQ(Request(command, 3, 10), Concat(Bytes(8, kACK), B({kSTX}))) << int(command);
        EXPECT_EQ(Rx(kACK), Slice(FileBytes(), 10, 3)) << int(command);
        EXPECT_EQ(down->Outcome().state, TransferOutcome::State::Running);
    }
}

TEST_F(DownloadTest, BootFramesAndTheReply) {
    struct Case {
        const char* name;
        Bytes received;
        Bytes sent;
    };
    const Case cases[] = {
        {"noise before the first STX gets no answer", B({0x11, kBootMark, kETX}), B({})},
        {"an ETX without the mark is only acknowledged", B({kSTX, kETX}), B({kACK, kACK})},
        {"the reply goes out one byte per received byte", B({kSTX, kBootMark, kETX, 0x00, 0x00, 0x00, 0x00}),
         B({kACK, kACK, kACK, kSTX, 'A', kETX})},
    };
    for (const auto& c : cases) {
        g_DownAtSeen = false;
        Start();
        EXPECT_EQ(RxEach(c.received), c.sent) << c.name;
    }
}

TEST_F(DownloadTest, ABootMarkOfACancelledDownloadCountsInTheNext) {
    RxEach(B({kSTX, kBootMark}));
    down->BitBtn1Click();
    EXPECT_EQ(down->Outcome().state, TransferOutcome::State::Cancelled);
    EXPECT_TRUE(line.closed);
    Start();
    EXPECT_EQ(RxEach(B({kSTX, kETX})), B({kACK, kACK, kSTX}));
    EXPECT_FALSE(g_DownAtSeen);
}

TEST_F(DownloadTest, StatusTexts) {
    ToRequests();
    EXPECT_EQ(view.label1, (std::vector<std::string>{"Waiting for Tovix Connection...", "Tovix STB Connection...",
                                                     "Transferring and Receiving STB flash data..."}));
}

TEST_F(DownloadTest, APieceBeyondTheEndIsErasedFlashWithOneWarning) {
    ToRequests();
    Request('B', 100, 1950);
    EXPECT_EQ(Rx(kACK), Concat(Slice(FileBytes(), 1950, 50), Bytes(50, 0xFF)));
    Rx(kACK);
    Rx(kACK);
    Request('B', 10, 5000);
    EXPECT_EQ(Rx(kACK), Bytes(10, 0xFF));
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_NE(view.warnings[0].find("channels.tdf"), std::string::npos);
    EXPECT_EQ(down->Outcome().state, TransferOutcome::State::Running);
}

TEST_F(DownloadTest, AReadOnlyFileIsSentAndKeepsItsPermissions) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    Start();
    ToRequests();
    Request('B', 2000, 0);
    Bytes sent;
    for (int i = 0; i < 16; ++i) sent = Concat(sent, Rx(kACK));
    EXPECT_EQ(sent, FileBytes());
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(file, fs::perms::owner_all);
}

TEST_F(DownloadTest, AReadFailureEndsTheDownloadInTheErrorBox) {
    ToRequests();
    Request('B', 10, 0);
    in->Close();
    EXPECT_EQ(Rx(kACK), B({}));
    EXPECT_EQ(down->Outcome().state, TransferOutcome::State::Failed);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors[0].find("cannot read"), std::string::npos);
    EXPECT_TRUE(line.closed);
}

TEST(TransferInFile, RefusesWhatCannotBeRead) {
    test::TempDir dir;
    EXPECT_THROW(TransferInFile(dir / "missing"), std::runtime_error);
    EXPECT_THROW(TransferInFile(dir.path()), std::runtime_error);
}

}  // namespace
}  // namespace cv3
