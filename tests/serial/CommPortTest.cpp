// The port's life cycle, errors and line settings, on a pseudo-terminal.
#include "support/PtyPair.h"

#include "serial/ArbitrarySpeed.h"
#include "serial/CommInt.h"
#include "support/TestSupport.h"
#include "toolkit/GuiThreadCheck.h"
#include "toolkit/Messages.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

namespace cv3 {
namespace {

using namespace std::chrono_literals;

using test::PtyPair;

class CommPortTest : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT, so the port is closed whatever state the test left it in.
    // Only then is it checked that no event thread remains.
    void TearDown() override {
        comm.Close();
        EXPECT_TRUE(test::EventThreadsGone());
    }
    // The ECommError that `action` raises.
    template <typename F>
    static ECommError ErrorOf(F action) {
        // Only ECommError is caught here; another kind of exception passes through and fails the
        // test.
        try {
            action();
        } catch (const ECommError& e) {
            return e;
        }
        // Reached only when the action raised nothing. ADD_FAILURE does not end the test, so the
        // caller still gets an object to look at, with an empty text and code 0.
        ADD_FAILURE() << "no ECommError";
        return ECommError("", 0);
    }

    // Declared before comm and so destroyed after it: the port goes away while its pseudo-terminal
    // still exists.
    PtyPair pty;
    TComm comm;
};

TEST_F(CommPortTest, StartsClosedWithTheDefaults) {
    EXPECT_FALSE(comm.Enabled());
    EXPECT_EQ(comm.DeviceName(), "Com2");
    EXPECT_EQ(comm.ReadTimeout(), 1000ms);
    EXPECT_EQ(comm.WriteTimeout(), 1000ms);
    EXPECT_EQ(comm.ReadBufSize(), 4096);
    EXPECT_EQ(comm.WriteBufSize(), 2048);
    EXPECT_EQ(comm.MonitorEvents(), 0x1FF);
    EXPECT_EQ(comm.BaudRate(), br9600);
    EXPECT_EQ(comm.Parity(), paNone);
    EXPECT_EQ(comm.Stopbits(), sb10);
    EXPECT_EQ(comm.Databits(), da8);
    EXPECT_EQ(comm.Options(), 0);
    EXPECT_EQ(comm.FlowControl(), fcDefault);
    const auto& chars = comm.EventChars();
    EXPECT_EQ(std::vector<int>({chars.XonChar(), chars.XoffChar(), chars.ErrorChar(), chars.EofChar(), chars.EvtChar()}),
              std::vector<int>({17, 19, 0, 0, 0}));
}

TEST_F(CommPortTest, OpensClosesAndOpensAgain) {
    comm.SetDeviceName(pty.slavePath());
    for (int round = 0; round < 3; ++round) {
        comm.Open();
        EXPECT_TRUE(comm.Enabled());
        comm.Close();
        EXPECT_FALSE(comm.Enabled());
        comm.Close();  // closing a closed port does nothing
    }
}

TEST_F(CommPortTest, DevicesThatCannotBeOpenedGiveTheirTextAndCode) {
    test::TempDir dir;
    test::WriteText(dir / "plain", "not a terminal");
    // The first device does not exist, so the system's own code 2 (ENOENT) is reported. The other
    // two exist but are not terminals; they give a different text and the code -1.
    struct Case {
        std::string device;
        std::string message;
        int code;
    } cases[] = {
        {(dir / "missing").string(), "Error accessing Communication port..\rPlease check your Comm. port. (Error: 2) ", ENOENT},
        {(dir / "plain").string(), "Invalid device handle, access denied (Error: -1) ", -1},
        {"/dev/null", "Invalid device handle, access denied (Error: -1) ", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        comm.SetDeviceName(c.device);
        const ECommError e = ErrorOf([&] { comm.Open(); });
        EXPECT_EQ(std::string(e.what()), c.message);
        EXPECT_EQ(e.ErrorCode, c.code);
        EXPECT_FALSE(comm.Enabled());
    }
    // The same object must still open a good device after three failed attempts.
    comm.SetDeviceName(pty.slavePath());
    comm.Open();
    EXPECT_TRUE(comm.Enabled());
}

TEST_F(CommPortTest, ASecondOpenerIsRefusedAndLeavesTheLineAlone) {
    comm.SetDeviceName(pty.slavePath());
    comm.SetBaudRate(br115200);
    comm.Open();
    TComm second;
    second.SetDeviceName(pty.slavePath());
    // Differs from the first opener's speed, so a refused Open that had touched the line after all
    // would show in SlaveSpeed below.
    second.SetBaudRate(br1200);
    const ECommError e = ErrorOf([&] { second.Open(); });
    // The kernel's exclusive mode refuses the open itself (EBUSY) to everyone but root; root gets as
    // far as the lock.
    EXPECT_EQ(e.ErrorCode, geteuid() == 0 ? EWOULDBLOCK : EBUSY);
    // A search from position 0 backwards can match only at the very start, so this tests for a
    // prefix. The rest of the text holds the code, which depends on the user.
    EXPECT_EQ(std::string(e.what()).rfind(kErrorAccessingPort, 0), 0u);
    EXPECT_FALSE(second.Enabled());
    EXPECT_EQ(pty.SlaveSpeed(), static_cast<speed_t>(B115200));
    comm.Close();
    second.Open();  // free again once closed
    EXPECT_TRUE(second.Enabled());
}

TEST_F(CommPortTest, WhileOpenTheDeviceAndQueuesAreLocked) {
    comm.SetDeviceName(pty.slavePath());
    comm.Open();
    comm.SetDeviceName(pty.slavePath());  // the same name: nothing happens
    const std::string locked = "Port already assigned (open) (Error: -1) ";
    // Each of these is refused while the port is open. SetDeviceName is refused here because Com1
    // differs from the current name, unlike the call above.
    for (auto action : std::vector<std::function<void()>>{
             [&] { comm.Open(); }, [&] { comm.SetDeviceName("Com1"); }, [&] { comm.SetReadBufSize(1); },
             [&] { comm.SetWriteBufSize(1); }, [&] { comm.SetMonitorEvents(Event(evRxChar)); }}) {
        const ECommError e = ErrorOf(action);
        EXPECT_EQ(std::string(e.what()), locked);
        EXPECT_EQ(e.ErrorCode, -1);
    }
    // The refused SetDeviceName must not have stored its new name.
    EXPECT_EQ(comm.DeviceName(), pty.slavePath());
}

TEST_F(CommPortTest, LineSettingsAreStoredWhileClosedAndAppliedAtOpenAndAtOnce) {
    comm.SetDeviceName(pty.slavePath());
    comm.SetBaudRate(br115200);
    EXPECT_EQ(pty.SlaveSpeed(), static_cast<speed_t>(B38400));  // the pty's own default
    // The default, fcDefault, leaves the flow control flags as it finds them; fcNone is what
    // clears IXON, IXOFF, CRTSCTS and INPCK for the checks after Open.
    comm.SetFlowControl(fcNone);
    comm.Open();
    termios t = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B115200));
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | INPCK), 0u);

    struct Case {
        const char* name;
        std::function<void()> change;
        // Each mask limits the check to the bits the change concerns. The XON/XOFF row also masks
        // CRTSCTS and expects 0, so software flow control must leave the hardware kind off.
        tcflag_t cflag, cflagMask, iflag, iflagMask;
    } cases[] = {
        {"2 stop bits", [&] { comm.SetStopbits(sb20); }, CSTOPB, CSTOPB, 0, 0},
        {"RTS/CTS", [&] { comm.SetFlowControl(fcCTS); }, CRTSCTS, CRTSCTS, 0, 0},
        {"XON/XOFF", [&] { comm.SetFlowControl(fcSoftware); }, 0, CRTSCTS, IXON | IXOFF, IXON | IXOFF},
        {"parity check", [&] { comm.SetOptions(Option(coParityCheck)); }, 0, 0, INPCK, INPCK},
    };
    // Brings the open port back to a known state before each case, so that a flag left by one row,
    // such as CSTOPB from the first, cannot affect the next.
    const auto reset = [&] {
        comm.SetStopbits(sb10);
        comm.SetFlowControl(fcNone);
        comm.SetOptions(0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.change();
        t = pty.SlaveSettings();
        EXPECT_EQ(t.c_cflag & c.cflagMask, c.cflag);
        EXPECT_EQ(t.c_iflag & c.iflagMask, c.iflag);
    }
    reset();
    comm.SetFlowControl(fcSoftware);
    // Index 1 is the XON character and index 2 the XOFF one. 0x11 + 2 gives 0x13 in VSTART and
    // 0x13 + 2 gives 0x15 in VSTOP, without reopening the port.
    comm.EventChars().SetEventChar(1, 0x11 + 2);
    comm.EventChars().SetEventChar(2, 0x13 + 2);
    t = pty.SlaveSettings();
    EXPECT_EQ(t.c_cc[VSTART], 0x13);
    EXPECT_EQ(t.c_cc[VSTOP], 0x15);
    comm.EventChars().SetEventChar(6, 0x7F);  // no such character: nothing changes
    // This port is never opened, so its characters are only stored. Assign copies them to comm,
    // whose open line must take them over at once. Index 5 is the event character, which is read
    // back from comm and not from the terminal.
    TComm other;
    other.EventChars().SetEventChar(1, 0x01);
    other.EventChars().SetEventChar(2, 0x02);
    other.EventChars().SetEventChar(5, 0x0D);
    comm.EventChars().Assign(other.EventChars());
    t = pty.SlaveSettings();
    EXPECT_EQ(t.c_cc[VSTART], 0x01);
    EXPECT_EQ(t.c_cc[VSTOP], 0x02);
    EXPECT_EQ(comm.EventChars().EvtChar(), 0x0D);
}

TEST_F(CommPortTest, SpeedsWithoutAStandardConstantUseTheArbitrarySpeedInterface) {
    comm.SetDeviceName(pty.slavePath());
    comm.SetBaudRate(br56000);
    comm.Open();
    // 56000 has no B constant in termios, so the speed is read back through ArbitrarySpeed and not
    // through SlaveSpeed.
    EXPECT_EQ(ArbitrarySpeed(comm.Handle()), 56000u);
    // A standard speed set on the same open port must replace the arbitrary one.
    comm.SetBaudRate(br9600);
    EXPECT_EQ(pty.SlaveSpeed(), static_cast<speed_t>(B9600));
}

TEST_F(CommPortTest, SettingsTheDeviceDoesNotTakeAreRefused) {
    comm.SetDeviceName(pty.slavePath());
    comm.Open();
    const std::string refused = "Error updating DataControlBlock (Error: 22) ";
    // fcDTR and 4 data bits have no terminal equivalent; a pseudo-terminal accepts parity and 7 data
    // bits but quietly keeps 8 bits without parity, which only reading the settings back shows.
    for (auto change : std::vector<std::function<void()>>{
             [&] { comm.SetFlowControl(fcDTR); }, [&] { comm.SetDatabits(da4); },
             [&] { comm.SetParity(paEven); }, [&] { comm.SetDatabits(da7); }}) {
        EXPECT_EQ(std::string(ErrorOf(change).what()), refused);
        // Returns all three settings to values a pseudo-terminal takes, so that the next refusal
        // is due to the next change alone. None of these calls may raise, as an exception here
        // would end the test.
        comm.SetFlowControl(fcNone);
        comm.SetDatabits(da8);
        comm.SetParity(paNone);
    }
}

TEST_F(CommPortTest, AFailureInTheLineSettingsLeavesThePortOpenUntilClose) {
    comm.SetDeviceName(pty.slavePath());
    // Accepted without an error because a closed port only stores its settings; the refusal comes
    // when Open applies them.
    comm.SetFlowControl(fcDTR);
    EXPECT_EQ(ErrorOf([&] { comm.Open(); }).ErrorCode, EINVAL);
    // The device is already open when the settings are applied, so Enabled is true although Open
    // raised. Close has to come before the next attempt, since Open on an open port is refused.
    EXPECT_TRUE(comm.Enabled());
    comm.Close();
    comm.SetFlowControl(fcNone);
    comm.Open();
}

TEST_F(CommPortTest, RawModeIsInForceBeforeTheFirstByte) {
    comm.SetDeviceName(pty.slavePath());
    comm.Open();
    // ETX would flush the input in cooked mode, CR would become LF, and everything would echo.
    pty.Send(std::string("\x03" "ab\r\x7f", 5));
    std::string got;
    // The bytes may arrive in several pieces. Each turn appends what Read returned, possibly
    // nothing, until all 5 are there.
    ASSERT_TRUE(test::PumpUntil([&] {
        char buffer[16];
        const int n = comm.Read(buffer, sizeof buffer);
        got.append(buffer, static_cast<std::size_t>(n));
        return got.size() >= 5;
    }));
    EXPECT_EQ(got, std::string("\x03" "ab\r\x7f", 5));
    // With echo on, the bytes sent above would come back to the peer; 50 ms of silence shows that
    // they do not.
    EXPECT_EQ(pty.Receive(1, std::chrono::milliseconds(50)), "");
    const termios t = pty.SlaveSettings();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
}

TEST_F(CommPortTest, ReadTakesOnlyWhatIsQueued) {
    comm.SetDeviceName(pty.slavePath());
    comm.Open();
    char buffer[64];
    // An open port with nothing queued gives 0, not an error.
    EXPECT_EQ(comm.Read(buffer, sizeof buffer), 0);
    pty.Send("hello");
    // Waits until the kernel counts all 5 bytes as queued. Without this the reads below could run
    // before the bytes arrived and return fewer.
    ASSERT_TRUE(test::PumpUntil([&] {
        int queued = 0;
        return ioctl(comm.Handle(), FIONREAD, &queued) == 0 && queued == 5;
    }));
    EXPECT_EQ(comm.Read(buffer, 2), 2);
    // Asks for 62 bytes and gets 3: the 5 that were queued less the 2 already read.
    EXPECT_EQ(comm.Read(buffer + 2, sizeof buffer - 2), 3);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(comm.Read(buffer, sizeof buffer), 0);
}

TEST_F(CommPortTest, NullStrippingDropsZeroBytes) {
    comm.SetDeviceName(pty.slavePath());
    comm.SetOptions(Option(coNullStrip));
    comm.Open();
    // The length 6 is passed because the text holds zero bytes, and the first would otherwise end
    // it after the a. Three of the six bytes are zeros, which leaves abc.
    pty.Send(std::string("a\0b\0\0c", 6));
    std::string got;
    ASSERT_TRUE(test::PumpUntil([&] {
        char buffer[16];
        // Read's result has to count the bytes left after stripping; a count that included the
        // zeros would append too much.
        got.append(buffer, static_cast<std::size_t>(comm.Read(buffer, sizeof buffer)));
        return got.size() >= 3;
    }));
    EXPECT_EQ(got, "abc");
}

TEST_F(CommPortTest, WriteSendsEverythingOrGivesUpAfterTheTimeout) {
    comm.SetDeviceName(pty.slavePath());
    comm.Open();
    // The literal is split because \x02C would be read as a single hexadecimal escape. The pieces
    // join into three bytes: 0x02, C and 0x03.
    EXPECT_EQ(comm.Write("\x02" "C\x03", 3), 3);
    EXPECT_EQ(pty.Receive(3), "\x02" "C\x03");
    // The peer reads nothing: the queue fills and the write gives up.
    comm.SetWriteTimeout(50ms);
    // 1 << 20 is 1,048,576 bytes, far more than a pseudo-terminal queues, so the write cannot
    // finish within its 50 ms. The result is then -1, not the number of bytes already taken.
    const std::vector<char> flood(1 << 20, 'x');
    EXPECT_EQ(comm.Write(flood.data(), static_cast<int>(flood.size())), -1);
}

TEST_F(CommPortTest, CloseKeepsWhatWasWrittenJustBefore) {
    // A pseudo-terminal's output queue always reads empty: only a Close that discards nothing
    // written lets this byte through.
    comm.SetDeviceName(pty.slavePath());
    comm.Open();
    EXPECT_EQ(comm.Write("\x06", 1), 1);
    comm.Close();
    EXPECT_EQ(pty.Receive(1), "\x06");
}

TEST_F(CommPortTest, ReadAndWriteOnAClosedPortRaise) {
    char byte = 0;
    // 9 is EBADF, the system's code for a bad descriptor. A closed port raises, whereas an open
    // one with nothing to read returns 0.
    EXPECT_EQ(std::string(ErrorOf([&] { comm.Read(&byte, 1); }).what()), "Read error (Error: 9) ");
    EXPECT_EQ(std::string(ErrorOf([&] { comm.Write(&byte, 1); }).what()), "Write error (Error: 9) ");
}

TEST_F(CommPortTest, CloseRestoresTheSettingsFoundAtOpen) {
    // Taken before Open replaces the pty's 38400 with 115200, so the comparison passes only if
    // Close really puts the old settings back.
    const termios before = pty.SlaveSettings();
    comm.SetDeviceName(pty.slavePath());
    comm.SetBaudRate(br115200);
    comm.SetFlowControl(fcNone);
    comm.Open();
    comm.Close();
    const termios after = pty.SlaveSettings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST(CommPortThreads, ADebugBuildStopsAPortCallFromAnotherThread) {
    if (!kGuiThreadChecked) GTEST_SKIP() << "only debug builds check the thread";
    // In this style the child process runs the test again from its beginning instead of continuing
    // from a fork, so the Gui call below is repeated there and marks the child's own thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Gui();  // this thread is the GUI thread
    // The port is never opened, so the thread check has to come before Read's error for a closed
    // port. Otherwise an uncaught ECommError would end the process, and its output would not match
    // the expected text.
    const auto readElsewhere = [] {
        TComm comm;
        std::thread([&comm] {
            char byte = 0;
            comm.Read(&byte, 1);
        }).join();
    };
    EXPECT_DEATH(readElsewhere(), "TComm::Read called outside the GUI thread");
}

}  // namespace
}  // namespace cv3
