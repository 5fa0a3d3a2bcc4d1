/*
 * Plays the receiver's side of an upload against UploadProtocol byte by byte, with a scripted
 * line, view and timer, and compares the PC's bytes with the expected conversation. The fixture's
 * helpers follow the order of the protocol: boot frame, announcement, EEPROM request and data, 96
 * flash blocks, closing frame. A test walks to the step it needs and then adds silence, noise, a
 * cancel or a failure. In the PC's own frames each acknowledgement draws the next byte, so
 * positions are counted in answers. The boot mark is kept in the global g_UpAtSeen, which outlives
 * a machine and is cleared between independent runs.
 */
#include "transfer/UploadProtocol.h"

#include "support/TransferFakes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace cv3 {
namespace {

using test::B;
using test::Bytes;
using test::Concat;
namespace fs = std::filesystem;

// The receiver's memory in these tests: a byte that differs from address to address.
std::uint8_t MemoryAt(std::int32_t address) { return static_cast<std::uint8_t>(address * 7 + (address >> 8)); }

class UploadTest : public ::testing::Test {
public:
    void SetUp() override {
        // The flag is global, so a mark left by an earlier test would let this test's first ETX
        // complete the boot frame.
        g_UpAtSeen = false;
        Start(out);
    }
    // A fresh dialog with a fresh line, view and timer.
    void Start(const fs::path& fileName) {
        // The fakes get new values but stay the same objects, because the machine and the tests
        // both work on them. FormShow then puts the new machine into its wait for the boot frame.
        line = test::ScriptLine();
        view = test::ScriptView();
        timer = test::ScriptTimer();
        machine = std::make_unique<UploadProtocol>(line, view, timer, fileName);
        machine->FormShow();
    }

    Bytes Rx(std::uint8_t b) { return RxEach({b}); }
    Bytes RxEach(const Bytes& bytes) { return test::Exchange(*machine, line, bytes); }
    // The receiver answers `n` PC bytes with ACK; returns the PC's bytes.
    Bytes Answer(int n) { return RxEach(Bytes(static_cast<std::size_t>(n), kACK)); }

    // The receiver's boot frame; the PC acknowledges it and opens its announcement with STX.
    void Boot() { ASSERT_EQ(RxEach(B({kSTX, 'x', kBootMark, kETX})), B({kACK, kACK, kACK, kACK, kSTX})); }
    // Announcement and EEPROM request, answered.
    void ToEepromData() {
        Boot();
        // The announcement's STX already went out with the answer to the boot frame, so six
        // answers draw the remaining six bytes. The next request needs nine, because its STX is
        // drawn by the answer to the announcement's ETX.
        ASSERT_EQ(Answer(6), B({'D', 0x00, 0x06, 0x20, 0x00, kETX}));
        ASSERT_EQ(Answer(9), B({kSTX, 'B', kETX, 0x20, 0x00, 0x00, 0x00, 0x00, kETX}));
    }
    // The receiver's data frame for `size` bytes from `address`; returns the PC's answers.
    Bytes DataFrame(std::int32_t address, std::int32_t size) {
        // One STX, `size` data bytes and one ETX, so the EEPROM frame is 8194 bytes long and a
        // flash frame 4098.
        Bytes frame{kSTX};
        for (std::int32_t i = 0; i < size; ++i) frame.push_back(MemoryAt(address + i));
        frame.push_back(kETX);
        return RxEach(frame);
    }
    // From the EEPROM data to the last block's ETX, checking every request on the way.
    void AllBlocks() {
        // STX and the 8192 data bytes get one ACK each, which makes 8193. The ETX gets its ACK
        // and, in the same reply, the STX of the next request.
        ASSERT_EQ(DataFrame(0, 8192), Concat(Bytes(8193, kACK), B({kACK, kSTX})));
        for (std::int32_t k = 0; k < 96; ++k) {
            const std::int32_t address = 0xA0000 + 4096 * k;
            // The size and then the address go out high byte first. For k = 17 the address is
            // 0xB1000, sent as 0x0B, 0x10, 0x00; eight answers suffice because the STX is already
            // out.
            ASSERT_EQ(Answer(8), B({'B', kETX, 0x10, 0x00, address >> 16, (address >> 8) & 0xFF, address & 0xFF, kETX}))
                << "flash request " << k;
            ASSERT_EQ(DataFrame(address, 4096), Concat(Bytes(4097, kACK), B({kACK, kSTX}))) << "flash block " << k;
        }
    }

    test::TempDir dir;
    test::ScriptLine line;
    test::ScriptView view;
    test::ScriptTimer timer;
    // Built from `dir`, which therefore has to be declared before it.
    fs::path out = dir / "upload.raw";
    // Declared last and so destroyed first, while the line, view and timer it was given still
    // exist.
    std::unique_ptr<UploadProtocol> machine;
};

TEST_F(UploadTest, AFullUploadWritesTheComplementedImageAndClosesAfterTheClosingFrame) {
    ToEepromData();
    AllBlocks();
    // The image is on disk before the closing frame is answered.
    ASSERT_TRUE(fs::exists(out));
    // The first two answers draw 'C' and ETX; the third acknowledges the ETX, draws nothing and
    // ends the upload.
    EXPECT_EQ(Answer(3), B({'C', kETX}));
    EXPECT_EQ(machine->Outcome().state, TransferOutcome::State::Completed);
    EXPECT_EQ(machine->Outcome().message, "");
    EXPECT_TRUE(line.closed);
    EXPECT_EQ(view.closes, 1);
    EXPECT_FALSE(timer.running);

    const Bytes image = test::ReadBytes(out);
    // 8192 EEPROM bytes plus 96 blocks of 4096 make 401408. ASSERT, because the loops below index
    // the whole image.
    ASSERT_EQ(image.size(), 401408u);
    for (std::int32_t i = 0; i < 8192; ++i) ASSERT_EQ(image[i], static_cast<std::uint8_t>(~MemoryAt(i))) << i;
    // Flash follows the EEPROM without a gap: image[8192] comes from 0xA0000 and the last byte,
    // image[401407], from 0xFFFFF. For example, MemoryAt(0xA0001) is 7, so image[8193] must be
    // 0xF8.
    for (std::int32_t i = 8192; i < 401408; ++i)
        ASSERT_EQ(image[i], static_cast<std::uint8_t>(~MemoryAt(0xA0000 + i - 8192))) << i;

    // Progress: whole per cents only, each value once, ending at 100.
    ASSERT_FALSE(view.progress.empty());
    EXPECT_LE(view.progress.size(), 100u);
    EXPECT_EQ(view.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(view.progress.begin(), view.progress.end()));
    // Sorted and without equal neighbours means strictly rising, so no value is shown twice.
    EXPECT_EQ(std::adjacent_find(view.progress.begin(), view.progress.end()), view.progress.end());

    // After the port is closed nothing more is sent and no time-out is armed.
    line.incoming.assign(10, kACK);
    // Both events can still come in after the end, and neither may write, start the timer or close
    // the line a second time.
    machine->Comm1RxChar(10);
    machine->Timer1Timer();
    EXPECT_EQ(line.writesAfterClose, 0);
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(line.closes, 1);
}

TEST_F(UploadTest, StatusTextsAndBlockCounter) {
    EXPECT_EQ(view.label1, std::vector<std::string>{"Waiting for Tovix Connection..."});
    ToEepromData();
    AllBlocks();
    Answer(3);
    std::vector<std::string> label1;
    // Repeats of the same text are folded, so only the changes of status count here and not how
    // often a step sets its label.
    for (const auto& t : view.label1)
        if (label1.empty() || label1.back() != t) label1.push_back(t);
    EXPECT_EQ(label1, (std::vector<std::string>{"Waiting for Tovix Connection...", "Tovix STB Connection...",
                                                "Transferring STB action mode...",
                                                "Transferring and Receiving STB EEPROM data...",
                                                "Transferring and Receiving STB Flash data..."}));
    std::vector<std::string> label2{"[0/98]", "[0/98]"};
    // The counter shows the blocks already stored before each request, so it runs from 0 to 95 and
    // the last text is "[95/98]".
    for (int k = 0; k < 96; ++k) label2.push_back("[" + std::to_string(k) + "/98]");
    EXPECT_EQ(view.label2, label2);
    EXPECT_TRUE(view.label3.empty());
}

TEST_F(UploadTest, BootFrames) {
    struct Case {
        const char* name;
        Bytes received;
        Bytes sent;
    };
    const Case cases[] = {
        {"noise before the first STX gets no answer", B({0x11, kETX, kBootMark, 0xFF}), B({})},
        {"an ETX without the mark is only acknowledged", B({kSTX, 0x20, kETX}), B({kACK, kACK, kACK})},
        {"the first ETX after the mark completes it", B({kSTX, kETX, kBootMark, 0x55, kETX}),
         B({kACK, kACK, kACK, kACK, kACK, kSTX})},
        {"the mark as the last byte before ETX", B({0x7F, kSTX, kBootMark, kETX}), B({kACK, kACK, kACK, kSTX})},
    };
    for (const auto& c : cases) {
        // Without the reset, a mark seen in one case would complete the boot frame of a later case
        // at its first ETX.
        g_UpAtSeen = false;
        Start(out);
        EXPECT_EQ(RxEach(c.received), c.sent) << c.name;
    }
}

TEST_F(UploadTest, ABootMarkOfACancelledUploadCountsInTheNext) {
    EXPECT_EQ(RxEach(B({kSTX, kBootMark})), B({kACK, kACK}));
    machine->BitBtn1Click();
    EXPECT_EQ(machine->Outcome().state, TransferOutcome::State::Cancelled);

    // g_UpAtSeen is deliberately not cleared here: the new machine gets STX and ETX without a
    // mark, and the remembered one completes the frame.
    Start(out);
    line.incoming = {kSTX, kETX};
    machine->Comm1RxChar(2);
    EXPECT_EQ(line.written, B({kACK, kACK, kSTX}));
    EXPECT_FALSE(g_UpAtSeen) << "cleared when the boot frame completes";
}

TEST_F(UploadTest, TakesAtMost128BytesPerEvent) {
    line.incoming.assign(300, 0x11);
    machine->Comm1RxChar(300);
    // 300 - 128 = 172 bytes stay in the line for a later event. Even noise that gets no answer
    // starts the time-out.
    EXPECT_EQ(line.incoming.size(), 172u);
    EXPECT_TRUE(timer.running);
}

TEST_F(UploadTest, AfterTheLastDataByteEveryByteIsAcknowledgedUntilETX) {
    ToEepromData();
    Bytes frame{kSTX};
    for (int i = 0; i < 8192; ++i) frame.push_back(0xFF);
    EXPECT_EQ(RxEach(frame), Bytes(8193, kACK));
    // The data is complete, so even an STX here is only acknowledged and opens no new frame. The
    // request after the ETX still starts at 0xA0000, so the surplus has not shifted the address.
    EXPECT_EQ(RxEach(B({0x00, kSTX, 0x44})), B({kACK, kACK, kACK}));
    EXPECT_EQ(Rx(kETX), B({kACK, kSTX}));
    EXPECT_EQ(Answer(8), B({'B', kETX, 0x10, 0x00, 0x0A, 0x00, 0x00, kETX}));
}

TEST_F(UploadTest, AnswersBeforeTheDataFrameAreIgnored) {
    ToEepromData();
    EXPECT_EQ(RxEach(B({kACK, 0x42, kETX})), B({}));
    EXPECT_EQ(Rx(kSTX), B({kACK}));
}

TEST_F(UploadTest, TimeOutAndRetryInEachStep) {
    struct Case {
        const char* name;
        // Brings the machine to the step in which the silence falls, by way of the fixture's
        // helpers.
        std::function<void(UploadTest&)> reach;
        const char* label3;
        Bytes onTick;
        int answers;  // the PC's bytes after the tick, each drawn by one answer
        Bytes afterwards;
    };
    const Case cases[] = {
        {"noise only", [](UploadTest& t) { t.Rx(0x11); }, "Serial Error : Retry [1] at 0", B({}), 0, B({})},
        {"announcement, restarted from D on the next byte",
         [](UploadTest& t) {
             t.Boot();
             t.Answer(3);
         },
         "Serial Error : Retry [1] at 0", B({}), 6, B({'D', 0x00, 0x06, 0x20, 0x00, kETX})},
        {"EEPROM request",
         [](UploadTest& t) {
             // Six answers finish the announcement and four more draw STX, 'B', ETX and 0x20, so
             // the silence falls in the middle of the request.
             t.Boot();
             t.Answer(6 + 4);
         },
         "Serial Error : Retry [1] at 0", B({kSTX}), 8, B({'B', kETX, 0x20, 0x00, 0x00, 0x00, 0x00, kETX})},
        {"EEPROM data",
         [](UploadTest& t) {
             t.ToEepromData();
             t.RxEach(B({kSTX, 1, 2, 3}));
         },
         "Serial Error : Retry [1] at 0", B({kSTX}), 8, B({'B', kETX, 0x20, 0x00, 0x00, 0x00, 0x00, kETX})},
        {"flash data of block 2",
         [](UploadTest& t) {
             // Blocks 0 and 1 are stored, so the retry reports 8192 + 2 * 4096 = 16384 and asks
             // for 0xA2000 again; the two bytes of the broken frame do not count.
             t.ToEepromData();
             t.DataFrame(0, 8192);
             for (int k = 0; k < 2; ++k) {
                 t.Answer(8);
                 t.DataFrame(0xA0000 + 4096 * k, 4096);
             }
             t.Answer(8);
             t.RxEach(B({kSTX, 9, 9}));
         },
         "Serial Error : Retry [1] at 16384", B({kSTX}), 8, B({'B', kETX, 0x10, 0x00, 0x0A, 0x20, 0x00, kETX})},
    };
    for (const auto& c : cases) {
        g_UpAtSeen = false;
        view.label3.clear();
        // The same machine is used for all cases: FormShow takes it back to the boot frame and
        // restarts the retry count, which is why each label says [1].
        machine->FormShow();
        line.Take();
        c.reach(*this);
        line.Take();
        ASSERT_TRUE(timer.running) << c.name;
        machine->Timer1Timer();
        EXPECT_EQ(view.label3, std::vector<std::string>{c.label3}) << c.name;
        EXPECT_EQ(line.Take(), c.onTick) << c.name;
        EXPECT_FALSE(timer.running) << c.name << ": a retry is not repeated";
        EXPECT_EQ(Answer(c.answers), c.afterwards) << c.name;
        EXPECT_EQ(machine->Outcome().state, TransferOutcome::State::Running) << c.name;
    }
}

TEST_F(UploadTest, ARetryInsideAFlashBlockStoresTheBlockAgainFromItsStart) {
    ToEepromData();
    DataFrame(0, 8192);
    Answer(8);
    RxEach(B({kSTX, 0x00, 0x00, 0x00}));  // three wrong bytes, then silence
    machine->Timer1Timer();
    EXPECT_EQ(line.Take(), B({kSTX}));
    EXPECT_EQ(Answer(8), B({'B', kETX, 0x10, 0x00, 0x0A, 0x00, 0x00, kETX}));
    for (std::int32_t k = 0; k < 96; ++k) {
        // The repeated request for block 0 was already drawn above; further answers would come
        // before its data frame.
        if (k > 0) Answer(8);
        DataFrame(0xA0000 + 4096 * k, 4096);
    }
    Answer(3);
    ASSERT_EQ(machine->Outcome().state, TransferOutcome::State::Completed);
    EXPECT_EQ(machine->RetryCnt(), 1);
    const Bytes image = test::ReadBytes(out);
    // Only the first flash block is compared, as it is the one that held the wrong bytes. Had the
    // retry gone on behind them, the block would be shifted by three.
    for (std::int32_t i = 8192; i < 8192 + 4096; ++i)
        ASSERT_EQ(image[i], static_cast<std::uint8_t>(~MemoryAt(0xA0000 + i - 8192))) << i;
}

TEST_F(UploadTest, TheClosingFrameIsRetriedAndAnUnansweredRetryStillEndsComplete) {
    ToEepromData();
    AllBlocks();
    EXPECT_EQ(Answer(2), B({'C', kETX}));
    // The answer to the closing ETX is lost.
    machine->Timer1Timer();
    EXPECT_EQ(line.Take(), B({kSTX}));
    EXPECT_EQ(view.label3, std::vector<std::string>{"Serial Error : Retry [1] at 401408"});
    // Unlike the other steps, the closing frame keeps the time-out running after its retry, so
    // that a receiver that has already gone cannot hold up the end.
    EXPECT_TRUE(timer.running);
    machine->Timer1Timer();
    EXPECT_EQ(line.Take(), B({}));
    // The image was written before the closing frame, so the missing answer costs a warning and
    // not the result.
    EXPECT_EQ(machine->Outcome().state, TransferOutcome::State::Completed);
    EXPECT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(machine->Outcome().message, view.warnings.at(0));
    EXPECT_TRUE(line.closed);
    EXPECT_EQ(test::ReadBytes(out).size(), 401408u);
}

// A line that fails ends the upload; only once the image is on disk does the failure cost nothing
// but the receiver's last acknowledgement.
TEST_F(UploadTest, ALineFailureFailsTheUploadUntilTheImageIsWritten) {
    const std::string gone = "The serial device Com2 has gone away (Error: 5)";
    ToEepromData();
    // Only the EEPROM request is answered at this point; no image exists, so the failure goes to
    // the error box and no file may appear.
    machine->Abandon(gone);
    EXPECT_EQ(machine->Outcome().state, TransferOutcome::State::Failed);
    EXPECT_EQ(view.errors, std::vector<std::string>{gone});
    EXPECT_FALSE(fs::exists(out));

    Start(out);
    ToEepromData();
    AllBlocks();
    Answer(1);  // the closing frame's STX went out; then the line fails
    machine->Abandon(gone);
    EXPECT_EQ(machine->Outcome().state, TransferOutcome::State::Completed);
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(view.warnings, std::vector<std::string>{gone + "; the image is complete"});
    EXPECT_TRUE(line.closed);
    EXPECT_EQ(test::ReadBytes(out).size(), 401408u);
}

TEST_F(UploadTest, AnAnsweredClosingRetryEndsNormally) {
    ToEepromData();
    AllBlocks();
    Answer(2);
    machine->Timer1Timer();
    EXPECT_EQ(line.Take(), B({kSTX}));
    // The retry has sent the STX again, so the answers draw 'C' and ETX once more and the third
    // one ends the upload without a warning.
    EXPECT_EQ(Answer(3), B({'C', kETX}));
    EXPECT_EQ(machine->Outcome().state, TransferOutcome::State::Completed);
    EXPECT_TRUE(view.warnings.empty());
}

TEST_F(UploadTest, AnUnwritableImageIsAnErrorAndTheClosingFrameStillGoesOut) {
    // The parent directory does not exist, so writing the image fails after the last block.
    Start(dir / "missing-dir" / "upload.raw");
    ToEepromData();
    AllBlocks();
    // The receiver still gets its regular ending; the failure shows in the outcome and in a single
    // error box.
    EXPECT_EQ(Answer(3), B({'C', kETX}));
    EXPECT_EQ(machine->Outcome().state, TransferOutcome::State::Failed);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors[0].find("cannot"), std::string::npos) << view.errors[0];
    EXPECT_NE(view.errors[0].find("upload.raw"), std::string::npos) << view.errors[0];
    EXPECT_EQ(view.closes, 1);
    EXPECT_TRUE(line.closed);
}

TEST_F(UploadTest, CancelAndTheCloseBoxLeaveAnExistingFileAlone) {
    for (bool closeBox : {false, true}) {
        test::WriteText(out, "an earlier upload");
        Start(out);
        // A complete boot frame and two answers, so the upload is cancelled in the middle of the
        // announcement.
        RxEach(B({kSTX, kBootMark, kETX, kACK, kACK}));
        closeBox ? machine->FormClose() : machine->BitBtn1Click();
        EXPECT_EQ(test::ReadText(out), "an earlier upload");
        EXPECT_EQ(machine->Outcome().state, TransferOutcome::State::Cancelled);
        EXPECT_TRUE(line.closed);
        EXPECT_FALSE(timer.running);
        EXPECT_EQ(view.closes, 1);
        // The earlier upload is the only entry in the directory, so no partial or temporary file
        // is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

}  // namespace
}  // namespace cv3
