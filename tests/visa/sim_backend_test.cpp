// The in-process simulated analyzer on a fake clock: as a serial resource and as a
// GPIB resource with status byte and device clear.

#include <gtest/gtest.h>

#include <chrono>

#include "base/clock.h"
#include "sim/analyzer.h"
#include "tests/visa/test_support.h"

namespace visa_test {
namespace {

using namespace std::chrono_literals;

// Read asks for 256 bytes by default, far more than the 25 of the longest reply expected here, so
// a read ends by terminator, END, time-out or error and not because the count is full.
class SimTest : public SimSessionTest {
 protected:
  void Write(ViSession vi, const std::string& s) { WriteString(vi, s); }
  std::string Read(ViSession vi, ViStatus* st, ViUInt32 count = 256) { return ReadString(vi, count, st); }
};

TEST_F(SimTest, SerialSessionQueriesTheAnalyzer) {
  const ViSession vi = OpenSerial();
  Write(vi, "*IDN?\n");
  ViStatus st = 0;
  EXPECT_EQ(Read(vi, &st), "ORTELL,VARO4,101234,2.10\n");
  EXPECT_GE(st, VI_SUCCESS);
}

TEST_F(SimTest, WrongBaudGetsNoAnswerAndTheTimeOutCostsNoRealTime) {
  const ViSession vi = Open("ASRL5::INSTR");  // 9600: the analyzer listens at 115200
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 20000), VI_SUCCESS);
  // The write must still succeed, as WriteString asserts; the wrong baud rate shows only in the
  // reply that never comes.
  Write(vi, "*IDN?\n");
  const auto real_start = std::chrono::steady_clock::now();
  // Two clocks are compared: the fake one has to move by exactly 20000 ms while the real one moves
  // less than 2 s, which shows that the wait runs on clock_.
  const auto fake_start = clock_.Now();
  ViStatus st = 0;
  EXPECT_EQ(Read(vi, &st), "");
  EXPECT_EQ(st, VI_ERROR_TMO);
  EXPECT_EQ(clock_.Now() - fake_start, 20000ms) << "the read waits exactly the session time-out";
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, 2s);
}

TEST_F(SimTest, GpibStatusByteShowsMessageAvailable) {
  // The short name has to reach the alias GPIB0::7::INSTR from SimSessionTest::SetUp, with board 0
  // and INSTR filled in.
  const ViSession vi = Open("GPIB::7");
  ViUInt16 intf = 0, pad = 0;
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &intf), VI_SUCCESS);
  EXPECT_EQ(intf, VI_INTF_GPIB);
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_GPIB_PRIMARY_ADDR, &pad), VI_SUCCESS);
  EXPECT_EQ(pad, 7);
  // Starting with every low bit set makes the next check fail if viReadSTB leaves the variable
  // untouched. Bit 0x10 is message available: clear at first, set while the reply waits, clear
  // again once it is read.
  ViUInt16 stb = 0xFF;
  ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
  EXPECT_EQ(stb & 0x10, 0);
  Write(vi, "*IDN?\n");
  ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
  EXPECT_EQ(stb & 0x10, 0x10);
  ViStatus st = 0;
  EXPECT_EQ(Read(vi, &st), "ORTELL,VARO8,808080,2.10\n");
  EXPECT_EQ(st, VI_SUCCESS) << "EOI with the last byte is END";
  ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
  EXPECT_EQ(stb & 0x10, 0);
}

TEST_F(SimTest, GpibDeviceClearDropsThePendingReply) {
  const ViSession vi = Open("GPIB0::7::INSTR");
  // The reply is left unread, so the clear has something to drop.
  Write(vi, "*IDN?\n");
  ASSERT_EQ(viClear(vi), VI_SUCCESS);
  ViUInt16 stb = 0;
  ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
  EXPECT_EQ(stb & 0x10, 0);
  // The status bit alone does not prove that the bytes are gone, so a read has to come back empty
  // too; its 100 ms pass on the fake clock.
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 100), VI_SUCCESS);
  ViStatus st = 0;
  EXPECT_EQ(Read(vi, &st), "");
  EXPECT_EQ(st, VI_ERROR_TMO);
}

TEST_F(SimTest, SerialBreakAfterWriteIsADeviceClear) {
  const ViSession vi = OpenSerial();
  Write(vi, "*IDN?\n");
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_ASRL_BREAK_LEN, 100), VI_SUCCESS);
  // From here on each write ends with a break, so the reply pending from the query above is
  // dropped by the next write.
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_BREAK), VI_SUCCESS);
  const auto before = clock_.Now();
  // The explicit length 2 keeps the NUL byte; built from the literal alone, the string would stop
  // after the space.
  Write(vi, std::string(" \0", 2));
  EXPECT_EQ(clock_.Now() - before, 100ms) << "the break lasts its length";
  // Without this the second query below would end in a break as well and lose its own reply.
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_NONE), VI_SUCCESS);
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 50), VI_SUCCESS);
  ViStatus st = 0;
  EXPECT_EQ(Read(vi, &st), "");
  EXPECT_EQ(st, VI_ERROR_TMO);
  // Starting at 1 makes sure that the 0 comes from the call.
  ViUInt32 avail = 1;
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_ASRL_AVAIL_NUM, &avail), VI_SUCCESS);
  EXPECT_EQ(avail, 0u);
  Write(vi, "*IDN?\n");
  EXPECT_EQ(Read(vi, &st), "ORTELL,VARO4,101234,2.10\n");
}

TEST_F(SimTest, SerialSessionHasNoStatusByte) {
  const ViSession vi = OpenSerial();
  ViUInt16 stb = 0;
  EXPECT_EQ(viReadSTB(vi, &stb), VI_ERROR_NSUP_OPER);
}

TEST_F(SimTest, AnalyzerStateSurvivesCloseAndOpen) {
  sim::Analyzer* a = visa::SimAnalyzer("ASRL5::INSTR");
  ASSERT_NE(a, nullptr);
  // The alias name and its target lead to the same analyzer object, so state set through one is
  // seen through the other.
  EXPECT_EQ(visa::SimAnalyzer("sim:VARO4"), a);
  ViSession vi = OpenSerial();
  // The query is sent but not read before the close, so the reply can reach the second session
  // only if the analyzer keeps it.
  Write(vi, "*IDN?\n");
  ASSERT_EQ(viClose(vi), VI_SUCCESS);
  vi = OpenSerial();
  EXPECT_EQ(visa::SimAnalyzer("ASRL5::INSTR"), a);
  ViStatus st = 0;
  EXPECT_EQ(Read(vi, &st), "ORTELL,VARO4,101234,2.10\n") << "the reply waited in the instrument";
}

TEST_F(SimTest, ScriptedDropIsConnectionLost) {
  sim::Analyzer* a = visa::SimAnalyzer("ASRL5::INSTR");
  ASSERT_NE(a, nullptr);
  sim::Faults f;
  // With 0 replies allowed, the very first answer already meets the lost connection. The fault is
  // set before any session exists and still acts on the one opened afterwards.
  f.drop_after_replies = 0;
  a->SetFaults(f);
  const ViSession vi = OpenSerial();
  Write(vi, "*IDN?\n");
  ViStatus st = 0;
  Read(vi, &st);
  EXPECT_EQ(st, VI_ERROR_CONN_LOST);
}

TEST_F(SimTest, QueryfReadsAStatusReply) {
  const ViSession vi = OpenSerial();
  short result = -1;
  ASSERT_EQ(viQueryf(vi, "*TST?\n", "%hd", &result), VI_SUCCESS);
  EXPECT_EQ(result, 0);
}

TEST_F(SimTest, BadSimTargetSaysWhy) {
  // Aliases expects no load errors, so an unknown model passes as alias text and is refused only
  // when it is opened.
  Aliases("ASRL6::INSTR = sim:VARO9\n");
  const ViStatus st = OpenFails("ASRL6::INSTR");
  EXPECT_EQ(st, VI_ERROR_RSRC_NFOUND);
  EXPECT_NE(Desc(st).find("unknown simulated model 'VARO9'"), std::string::npos) << Desc(st);
}

}  // namespace
}  // namespace visa_test
