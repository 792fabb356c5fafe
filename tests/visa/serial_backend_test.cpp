// The serial backend against a pseudo-terminal made by the test: the slave is the
// "serial port" behind an alias, the master plays the instrument.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cstring>

#include "tests/visa/test_support.h"

namespace visa_test {
namespace {

// Makes VISA calls on a serial session and checks them from three sides: the status and attributes
// returned, the line settings seen through a second descriptor on the slave, and the bytes at the
// master. Tests start with `vi_` open as ASRL3 and play the instrument with pty_.Send and
// pty_.Receive. Where a test depends on input being there already, it calls WaitSlaveReadable
// first. The last two tests are about who holds the port, so they close the session themselves and
// point two aliases at the same slave.
class SerialTest : public PtySessionTest {
 protected:
  // Line settings belong to the terminal device, not to a descriptor, so the observer sees what
  // the session set through its own.
  termios SlaveSettings() const {
    termios t{};
    EXPECT_EQ(::tcgetattr(pty_.observer, &t), 0);
    return t;
  }

  // Bytes the master sent reach the slave side asynchronously; wait for them on the
  // slave's own descriptor instead of sleeping.
  void WaitSlaveReadable() const {
    pollfd p{pty_.observer, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 1000), 1);
  }

  std::string Read(ViUInt32 count, ViStatus* st) { return ReadString(vi_, count, st); }
  void Write(const std::string& s) { WriteString(vi_, s); }
};

TEST_F(SerialTest, OpensRaw8N1AndReportsTheSerialInterface) {
  const termios t = SlaveSettings();
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
  // XON/XOFF handling would swallow the bytes 0x11 and 0x13 from binary data, and ICRNL would turn
  // a carriage return into a line feed. Either would corrupt a block reply.
  EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
  ViUInt16 intf = 0, num = 0;
  EXPECT_EQ(viGetAttribute(vi_, VI_ATTR_INTF_TYPE, &intf), VI_SUCCESS);
  EXPECT_EQ(intf, VI_INTF_ASRL);
  EXPECT_EQ(viGetAttribute(vi_, VI_ATTR_INTF_NUM, &num), VI_SUCCESS);
  EXPECT_EQ(num, 3);
  char name[256];
  EXPECT_EQ(viGetAttribute(vi_, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
  EXPECT_STREQ(name, "ASRL3::INSTR");
  EXPECT_EQ(viGetAttribute(vi_, VI_ATTR_INTF_INST_NAME, name), VI_SUCCESS);
  EXPECT_STREQ(name, "ASRL3");
  ViSession rm = 0;
  EXPECT_EQ(viGetAttribute(vi_, VI_ATTR_RM_SESSION, &rm), VI_SUCCESS);
  EXPECT_EQ(rm, rm_);
}

TEST_F(SerialTest, LineSettingsReachTheDevice) {
  struct Case {
    ViAttr attr;
    ViAttrState value;
    // A pointer to member lets one table check both c_cflag and c_iflag; `mask` limits the
    // comparison to the bits that the attribute controls.
    tcflag_t termios::*field;
    tcflag_t mask;
    tcflag_t want;
  };
  const Case cases[] = {
      {VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_RTS_CTS, &termios::c_cflag, CRTSCTS, CRTSCTS},
      {VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_XON_XOFF, &termios::c_iflag, IXON | IXOFF, IXON | IXOFF},
      {VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_NONE, &termios::c_cflag, CRTSCTS, 0},
      {VI_ATTR_ASRL_STOP_BITS, VI_ASRL_STOP_TWO, &termios::c_cflag, CSTOPB, CSTOPB},
  };
  // The cases run on one session, so the row for VI_ASRL_FLOW_NONE comes after rows that turned
  // flow control on.
  for (const Case& c : cases) {
    ASSERT_EQ(viSetAttribute(vi_, c.attr, c.value), VI_SUCCESS) << std::hex << c.attr;
    const termios t = SlaveSettings();
    EXPECT_EQ(t.*c.field & c.mask, c.want) << std::hex << c.attr << " = " << c.value;
  }
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_BAUD, 115200), VI_SUCCESS);
  // cfgetospeed needs an address, which a returned temporary does not have; the cast to a const
  // reference provides one, valid until the end of the statement. The speed is compared with the
  // B115200 constant, while the attribute below holds the plain number.
  EXPECT_EQ(::cfgetospeed(&static_cast<const termios&>(SlaveSettings())), static_cast<speed_t>(B115200));
  ViUInt32 baud = 0;
  EXPECT_EQ(viGetAttribute(vi_, VI_ATTR_ASRL_BAUD, &baud), VI_SUCCESS);
  EXPECT_EQ(baud, 115200u);
}

// A pseudo-terminal keeps 8 bits without parity whatever it is told; the backend must
// notice instead of reporting a setting the line does not have.
TEST_F(SerialTest, SettingsTheDeviceDoesNotKeepAreRefused) {
  EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_DATA_BITS, 7), VI_ERROR_NSUP_ATTR_STATE);
  EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_PARITY, VI_ASRL_PAR_EVEN), VI_ERROR_NSUP_ATTR_STATE);
  // `parity` starts at a value that is not a parity setting, so a get that wrote nothing would
  // fail the check below.
  ViUInt16 bits = 0, parity = 9;
  viGetAttribute(vi_, VI_ATTR_ASRL_DATA_BITS, &bits);
  viGetAttribute(vi_, VI_ATTR_ASRL_PARITY, &parity);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(parity, VI_ASRL_PAR_NONE);
  EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_DATA_BITS, 8), VI_SUCCESS);
}

TEST_F(SerialTest, UnsupportedLineSettingsAreRefusedAndTheOldOnesKept) {
  // A rate set on purpose shows at the end that the refusals changed nothing. The termios
  // interface has no constant for 12345 baud, no 1.5 stop bits and no 9 data bits. A bad value, a
  // read-only attribute and an attribute of another interface have three different error codes.
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_BAUD, 19200), VI_SUCCESS);
  EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_BAUD, 12345), VI_ERROR_NSUP_ATTR_STATE);
  EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_STOP_BITS, VI_ASRL_STOP_ONE5), VI_ERROR_NSUP_ATTR_STATE);
  EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_DATA_BITS, 9), VI_ERROR_NSUP_ATTR_STATE);
  EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_LAST_BIT), VI_ERROR_NSUP_ATTR_STATE);
  EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_AVAIL_NUM, 1), VI_ERROR_ATTR_READONLY);
  EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_GPIB_PRIMARY_ADDR, 1), VI_ERROR_NSUP_ATTR);
  ViUInt32 baud = 0;
  ViUInt16 stop = 0;
  viGetAttribute(vi_, VI_ATTR_ASRL_BAUD, &baud);
  viGetAttribute(vi_, VI_ATTR_ASRL_STOP_BITS, &stop);
  EXPECT_EQ(baud, 19200u);
  EXPECT_EQ(stop, VI_ASRL_STOP_ONE);
  EXPECT_EQ(::cfgetospeed(&static_cast<const termios&>(SlaveSettings())), static_cast<speed_t>(B19200));
}

TEST_F(SerialTest, AttributesWriteTheirOwnWidth) {
  unsigned char bytes[8];
  // The 0xAA filler shows how far a get writes: a byte beyond the attribute's width that has
  // changed means the caller's neighbouring memory would be overwritten.
  std::memset(bytes, 0xAA, sizeof bytes);
  ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_TERMCHAR_EN, bytes), VI_SUCCESS);  // ViBoolean: 2 bytes
  EXPECT_EQ(bytes[2], 0xAA);
  std::memset(bytes, 0xAA, sizeof bytes);
  ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_TERMCHAR, bytes), VI_SUCCESS);  // ViUInt8: 1 byte
  EXPECT_EQ(bytes[0], '\n');
  EXPECT_EQ(bytes[1], 0xAA);
  ViInt16 brk = 0;
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_BREAK_LEN, 100), VI_SUCCESS);
  ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_ASRL_BREAK_LEN, &brk), VI_SUCCESS);
  EXPECT_EQ(brk, 100);
}

TEST_F(SerialTest, TermcharEndsReadsAndAvailNumCountsReadAhead) {
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  pty_.Send("1\nrest");
  ViStatus st = 0;
  EXPECT_EQ(Read(100, &st), "1\n");
  EXPECT_GE(st, VI_SUCCESS);  // END_IN termchar: the line feed is END
  ViUInt32 avail = 0;
  ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_ASRL_AVAIL_NUM, &avail), VI_SUCCESS);
  EXPECT_EQ(avail, 4u);
  EXPECT_EQ(Read(100, &st), "rest");
  EXPECT_EQ(st, VI_ERROR_TMO);
}

TEST_F(SerialTest, AvailNumAddsDriverBytesAndReadAhead) {
  // A buffer of 2 forces the split: the one-byte read fetches "ab" and returns "a", which leaves
  // 'b' in the session and "cdef" in the driver, 1 + 4 = 5.
  ASSERT_EQ(viSetBuf(vi_, VI_READ_BUF, 2), VI_SUCCESS);
  pty_.Send("abcdef");
  WaitSlaveReadable();
  ViStatus st = 0;
  EXPECT_EQ(Read(1, &st), "a");
  ViUInt32 avail = 0;
  ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_ASRL_AVAIL_NUM, &avail), VI_SUCCESS);
  EXPECT_EQ(avail, 5u);  // one byte read ahead, four still in the driver
  EXPECT_EQ(Read(5, &st), "bcdef");
  EXPECT_EQ(st, VI_SUCCESS_MAX_CNT);
}

TEST_F(SerialTest, EndInNoneReadsPastTheLineFeedUntilCount) {
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TERMCHAR_EN, VI_FALSE), VI_SUCCESS);
  // Turning the termchar off is not enough, as END_IN can end a read at the line feed by itself.
  // With both off, the block's line feeds and zero bytes pass as data until the count of 8.
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_END_IN, VI_ASRL_END_NONE), VI_SUCCESS);
  pty_.Send(std::string("#14\n\0\0\x01\n", 8));
  ViStatus st = 0;
  EXPECT_EQ(Read(8, &st), std::string("#14\n\0\0\x01\n", 8));
  EXPECT_EQ(st, VI_SUCCESS_MAX_CNT);
}

TEST_F(SerialTest, EndOutModesFrameTheWrite) {
  Write("A");
  EXPECT_EQ(pty_.Receive(), "A");
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_TERMCHAR), VI_SUCCESS);
  Write("B");
  EXPECT_EQ(pty_.Receive(), "B\n");
  // END_OUT is still set to termchar here, but without SEND_END_EN no END is sent and "C" goes out
  // bare.
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_SEND_END_EN, VI_FALSE), VI_SUCCESS);
  Write("C");
  EXPECT_EQ(pty_.Receive(), "C");
}

TEST_F(SerialTest, ClearAndBreakShowAsFlushesToAPacketModePeer) {
  int on = 1;
  // In packet mode a read of the master starts with a control byte, which is how the test can see
  // a flush of the slave's queue.
  ASSERT_EQ(::ioctl(pty_.master, TIOCPKT, &on), 0);
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_BREAK_LEN, 1), VI_SUCCESS);
  pty_.Send("stale reply\n");
  // The stale reply must have reached the slave before the clear; if it arrived later, it would
  // survive and be counted below.
  WaitSlaveReadable();
  ASSERT_EQ(viClear(vi_), VI_SUCCESS);
  const std::string packets = pty_.Receive();
  ASSERT_FALSE(packets.empty());
  bool flush_read = false;
  for (char c : packets) flush_read |= (static_cast<unsigned char>(c) & TIOCPKT_FLUSHREAD) != 0;
  EXPECT_TRUE(flush_read) << "no flush notification";
  ViUInt32 avail = 1;
  ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_ASRL_AVAIL_NUM, &avail), VI_SUCCESS);
  EXPECT_EQ(avail, 0u) << "input before the clear must be gone";
}

// What was written before a clear reaches the device: the command just before it and
// the clear's own filler, which the peer has not read yet when the break comes.
TEST_F(SerialTest, BreakAndClearKeepEverythingWrittenBeforeThem) {
  struct Case {
    const char* what;
    bool end_out_break;  // the filler with END_OUT break, as the driver's clear; else viClear
    std::string reaches;
  };
  const Case cases[] = {
      {"write ending in a break", true, std::string("STOP\n \0", 7)},
      {"viClear", false, "STOP\n"},
  };
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_BREAK_LEN, 1), VI_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing is received between this write and the break or clear, so the bytes are still
    // queued. Discarding output at that point would lose the command.
    Write("STOP\n");
    if (c.end_out_break) {
      ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_BREAK), VI_SUCCESS);
      Write(std::string(" \0", 2));
      // END_OUT is put back so that the next case's command goes out without a break.
      ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_NONE), VI_SUCCESS);
    } else {
      ASSERT_EQ(viClear(vi_), VI_SUCCESS);
    }
    EXPECT_EQ(pty_.Receive(), c.reaches);
  }
}

TEST_F(SerialTest, FlushOfTheReceiveBufferDropsReadAheadToo) {
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  pty_.Send("a\nb\n");
  ViStatus st = 0;
  EXPECT_EQ(Read(10, &st), "a\n");
  ASSERT_EQ(viFlush(vi_, VI_IO_IN_BUF), VI_SUCCESS);
  // The first read had "b\n" left over, possibly in the session's own buffer already. Flushing
  // just the driver's queue could let it show up here.
  EXPECT_EQ(Read(10, &st), "");
  EXPECT_EQ(st, VI_ERROR_TMO);
  EXPECT_EQ(viFlush(vi_, 0x100), VI_ERROR_INV_MASK);
}

TEST_F(SerialTest, BufferSizesAndMasks) {
  ASSERT_EQ(viSetBuf(vi_, VI_READ_BUF | VI_IO_IN_BUF, 100000), VI_SUCCESS);
  ASSERT_EQ(viSetBuf(vi_, VI_WRITE_BUF | VI_IO_OUT_BUF, 512), VI_SUCCESS);
  ViUInt32 rd = 0, wr = 0;
  ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_RD_BUF_SIZE, &rd), VI_SUCCESS);
  ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_WR_BUF_SIZE, &wr), VI_SUCCESS);
  EXPECT_EQ(rd, 100000u);
  EXPECT_EQ(wr, 512u);
  // The discard flag is an action for viFlush, not a buffer that viSetBuf can size. It is accepted
  // alone but refused together with VI_READ_BUF.
  EXPECT_EQ(viSetBuf(vi_, VI_READ_BUF_DISCARD, 10), VI_ERROR_INV_MASK);
  EXPECT_EQ(viFlush(vi_, VI_READ_BUF | VI_READ_BUF_DISCARD), VI_ERROR_INV_MASK);
  EXPECT_EQ(viFlush(vi_, VI_READ_BUF_DISCARD), VI_SUCCESS);
}

TEST_F(SerialTest, ReadNeverBlocksPastTheTimeOut) {
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 25), VI_SUCCESS);
  const auto start = std::chrono::steady_clock::now();
  ViStatus st = 0;
  Read(10, &st);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(st, VI_ERROR_TMO);
  EXPECT_GE(took, std::chrono::milliseconds(25));
  EXPECT_LT(took, std::chrono::milliseconds(400));
}

TEST_F(SerialTest, PeerClosingIsConnectionLost) {
  ::close(pty_.master);
  // The number may be given to another descriptor after the close, so it must not be used again.
  pty_.master = -1;
  ViStatus st = 0;
  Read(10, &st);
  EXPECT_EQ(st, VI_ERROR_CONN_LOST);
}

// Another program that locks the port as serial programs do: our open leaves it alone
// and says who has it.
TEST_F(SerialTest, PortLockedByAnotherProcessIsRefusedWithItsHolder) {
  // Our own session holds the lock, and the child could not take it while this one is open.
  ASSERT_EQ(viClose(vi_), VI_SUCCESS);
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child names itself, as the error text must show that name, and reports over `ready`
  // whether it got the lock. It then blocks on `release` until the parent closes the write end, so
  // it has to close its own copy first or it would wait for ever. _exit keeps it from running the
  // test program's exit handlers.
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    ::prctl(PR_SET_NAME, "port-holder");
    const int fd = ::open(pty_.slave_path.c_str(), O_RDWR | O_NOCTTY);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char c;
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char ok = 0;
  // The parent has closed its write end, so a child that dies early gives a count of 0 here
  // instead of a hang.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  Aliases("ASRL3::INSTR = " + pty_.slave_path + "\nASRL5::INSTR = " + pty_.slave_path + "\n");
  // The open runs while the child holds the lock. The child is released and reaped before the
  // checks, so a failed check leaves no process behind.
  const ViStatus st = OpenFails("ASRL5::INSTR");
  ::close(release[1]);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  EXPECT_EQ(st, VI_ERROR_RSRC_LOCKED);
  EXPECT_NE(Desc(st).find(pty_.slave_path + " is in use by PID " + std::to_string(child) + " (port-holder)"),
            std::string::npos)
      << Desc(st);
}

// The open session holds the port: neither a second session nor another program's
// lock gets it, and the port is free again once the session is closed.
TEST_F(SerialTest, OpenSessionHoldsItsPortAlone) {
  Aliases("ASRL3::INSTR = " + pty_.slave_path + "\nASRL5::INSTR = " + pty_.slave_path + "\n");
  const ViStatus st = OpenFails("ASRL5::INSTR");
  EXPECT_EQ(st, VI_ERROR_RSRC_LOCKED);
  EXPECT_NE(Desc(st).find("in use by PID " + std::to_string(::getpid())), std::string::npos) << Desc(st);
  // TIOCEXCL turns away a plain open, except a privileged one; the lock holds for all.
  const int other = ::open(pty_.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (other >= 0) {
    // flock locks belong to the open file description, not to the process, so a second open in
    // this same process conflicts with the session's lock just as another program would.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
  } else {
    EXPECT_EQ(errno, EBUSY);
  }
  ASSERT_EQ(viClose(vi_), VI_SUCCESS);
  // Opening under the other alias shows that closing gave up both the exclusive mode and the lock.
  vi_ = Open("ASRL5::INSTR");
}

}  // namespace
}  // namespace visa_test
