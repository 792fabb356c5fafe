// One contract suite for the driver against the simulated analyzer: in process (on a
// fake clock), over a pseudo-terminal and over TCP (quenda-sim as a child process).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/clock.h"
#include "driver/leave_local.h"
#include "driver/ortellVAROX.h"
#include "sim/analyzer.h"
#include "tests/driver/scripted_peer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_child.h"
#include "visa/visa_config.h"

namespace driver {
namespace {

// Puts the driver through the same sequences against the simulated analyzer over three routes,
// then tests GPIB and injected faults in process alone. The parameterized fixture turns its route
// into a clock, an alias line and, for two of the routes, a child process, so the test bodies
// hardly depend on the route. Packed replies need a fixed order: open, change the language, select
// the packed format, then query. The in-process tests run on a fake clock, which lets them check
// time limits to the millisecond without waiting.
enum class Route { InProcess, Pty, Tcp };

// The result becomes part of the test's name, so it must be unique and made of letters and digits.
std::string RouteName(const testing::TestParamInfo<Route>& info) {
  switch (info.param) {
    case Route::InProcess: return "InProcess";
    case Route::Pty: return "Pty";
    default: return "Tcp";
  }
}

class SimContract : public testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    visa::ResetForTests();
    scratch_ = std::make_unique<test_support::ScratchDir>("driver_sim");
    log_ = scratch_->File("sim.log");
    // The clock has to be chosen before the driver is built below, because the driver is given
    // *clock_. A child process answers in real time, so those routes cannot run on the fake clock.
    if (GetParam() == Route::InProcess) {
      clock_ = &fake_;
      visa::SetClock(fake_);
      visa::LoadAliasText("ASRL3::INSTR = sim:VARO4?log=" + log_ + "\nGPIB0::7::INSTR = sim:VARO8\n");
    } else {
      clock_ = &skip_;
      const bool pty = GetParam() == Route::Pty;
      const std::string link = scratch_->File("tty");
      sim_ = std::make_unique<test_support::SimChild>(
          QUENDA_SIM_PATH, pty ? std::vector<std::string>{"--pty", link, "--log", log_}
                               : std::vector<std::string>{"--tcp", "0", "--log", log_});
      // The link name is known beforehand, but with port 0 the system picks a free port, so the
      // TCP target has to be asked from the child once it runs.
      const std::string target = pty ? link : sim_->TcpTarget();
      ASSERT_FALSE(target.empty()) << sim_->banner();
      visa::LoadAliasText("ASRL3::INSTR = " + target + "\n");
    }
    driver_ = std::make_unique<ortellVAROX>(*clock_, [this](const std::string& t, const std::string& x) {
      popups_ += t + "|" + x + "\n";
    });
  }
  // Goes from the user down to what is used: the driver, the VISA sessions, the simulator behind
  // them, and last the directory that holds its log and link.
  void TearDown() override {
    driver_.reset();
    visa::ResetForTests();
    sim_.reset();
    scratch_.reset();
  }

  // The simulator program writes its log on its own time: wait (bounded) for `last`.
  std::string Log(const std::string& last) const {
    // The file is read afresh on each turn, and at least once. If `last` never appears, the text
    // found so far is returned, and the caller's own search then fails with the log at hand.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::string text;
    do {
      std::ifstream in(log_);
      std::stringstream s;
      s << in.rdbuf();
      text = s.str();
    } while (text.find(last) == std::string::npos && std::chrono::steady_clock::now() < until);
    return text;
  }

  // Repeats the polled reader while it says "not yet", as the program's callers do.
  ViStatus ReadPacked(ViByte* buf, ViInt32 capacity, ViInt32* count) {
    // A million turns of 100 microseconds bound the polling to about 100 seconds of the test's
    // clock. Any status but "not yet", errors included, ends it at once.
    for (int i = 0; i < 1000000; ++i) {
      const ViStatus status = driver_->VAROX_CreadInstrDataBinary(vi_, capacity, buf, count);
      if (status != kNoReplyYet) return status;
      // Sleeps on the test's clock, so that in process fake time moves on between two polls.
      clock_->SleepFor(std::chrono::microseconds(100));
    }
    return kNoReplyYet;
  }

  base::FakeClock fake_;
  driver_test::SkipClock skip_;
  // Points at fake_ or skip_ and owns neither.
  base::Clock* clock_ = nullptr;
  std::unique_ptr<test_support::ScratchDir> scratch_;
  std::unique_ptr<test_support::SimChild> sim_;
  std::unique_ptr<ortellVAROX> driver_;
  std::string popups_;
  std::string log_;
  ViSession vi_ = VI_NULL;
};

TEST_P(SimContract, OpenHandshakesAndPackedReplies) {
  ASSERT_GE(driver_->VAROX_init(kSerial, 0, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS) << popups_;
  ViChar model[kQueryTextSize], revision[kQueryTextSize], firmware[kQueryTextSize];
  ASSERT_GE(driver_->VAROX_InstrumentQuery(vi_, model), VI_SUCCESS);
  EXPECT_STREQ(model, "VARO4");
  ASSERT_GE(driver_->VAROX_revisionQuery(vi_, revision, firmware), VI_SUCCESS);
  EXPECT_STREQ(revision, "Rev 2.0, 10/02, CVI 6.0");
  EXPECT_STRNE(firmware, "");
  EXPECT_EQ(std::strchr(firmware, '\n'), nullptr);

  // Success is 1 here, the handshake's answer, and not VI_SUCCESS.
  EXPECT_EQ(driver_->VAROX_changeLanguage(vi_, kShort), 1) << popups_;
  ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "FRMT PACKED;*OPC?\n"), VI_SUCCESS);
  // The packed format is in force now, so this completion reply arrives as a block and the wait
  // must unpack it.
  EXPECT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "CONT OFF;*OPC?\n"), VI_SUCCESS);

  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "UTRMS1?;ITRMS1?;P1?\n"), VI_SUCCESS);
  ViByte buf[64] = {};
  ViInt32 count = 0;
  ASSERT_GT(ReadPacked(buf, sizeof buf, &count), 0);
  ASSERT_EQ(count, 12);
  for (int i = 0; i < 3; ++i) {
    float value = 0;
    // Copied byte by byte because buf has no float alignment; the bytes are taken to be in the
    // host's own order.
    std::memcpy(&value, buf + 4 * i, 4);
    EXPECT_TRUE(std::isfinite(value)) << i;
  }
  // A buffer too small for the reply: -6, and a drain leaves the line clean again.
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "UTRMS1?;ITRMS1?;P1?\n"), VI_SUCCESS);
  EXPECT_EQ(ReadPacked(buf, 8, &count), kBlockTooLong);
  // The polled reader has left 10000 ms behind, and a drain lasts one time-out, so it is shortened
  // first.
  driver_->VAROX_setTimeout(vi_, 200);
  EXPECT_EQ(driver_->VAROX_flushInstrData(vi_), VI_SUCCESS);
  // Would read the rest of the refused reply as its answer if the drain had left anything.
  EXPECT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "CONT OFF;*OPC?\n"), VI_SUCCESS);
  EXPECT_EQ(popups_, "");
}

TEST_P(SimContract, LeaveLocalEndsInLocalScpiContinuousOff) {
  ASSERT_GE(driver_->VAROX_init(kSerial, 0, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS) << popups_;
  ASSERT_EQ(driver_->VAROX_changeLanguage(vi_, kShort), 1);
  ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "FRMT PACKED;*OPC?\n"), VI_SUCCESS);
  // Continuous replies are now on their way, so LeaveLocal has to stop and drain them before it
  // can read a language answer.
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "CYCR 0.1;CONT ON\n"), VI_SUCCESS);
  // The drain lasts one session time-out after the last reply; keep it short on real links.
  driver_->VAROX_setTimeout(vi_, 200);
  LeaveLocal(*driver_, vi_);
  EXPECT_EQ(driver_->language(), kScpi);
  const std::string log = Log("CONT OFF;:GTL\n");
  // The line feed in the pattern keeps "CONT OFF;:GTL" from matching. The language line is
  // searched for from here on, and the last GTL line is taken, so the three finds prove the order:
  // stop, back to SCPI, local.
  const auto cont_off = log.find("CONT OFF\n");
  const auto lang = log.find("LANG SCPI;*OPC?\n", cont_off);
  const auto gtl = log.rfind("CONT OFF;:GTL\n");
  ASSERT_NE(cont_off, std::string::npos) << log;
  ASSERT_NE(lang, std::string::npos) << log;
  ASSERT_NE(gtl, std::string::npos) << log << popups_;
  EXPECT_LT(lang, gtl);

  // Reopened, the analyzer answers in SCPI with continuous measurement off.
  ASSERT_GE(driver_->VAROX_init(kSerial, 0, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS);
  char reply[64] = {};
  ViInt32 got = 0;
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "SYST:LANG?\n"), VI_SUCCESS);
  ASSERT_GE(driver_->VAROX_readInstrData(vi_, 63, reply, &got), VI_SUCCESS);
  EXPECT_EQ(std::string(reply, got), "SCPI\n");
  driver_->VAROX_close(vi_, VI_FALSE);
}

INSTANTIATE_TEST_SUITE_P(Routes, SimContract, testing::Values(Route::InProcess, Route::Pty, Route::Tcp),
                         RouteName);

// ---- In process only: the GPIB path and scripted faults, on the fake clock ----

class SimInProcess : public testing::Test {
 protected:
  void SetUp() override {
    visa::ResetForTests();
    visa::SetClock(clock_);
    visa::LoadAliasText("ASRL3::INSTR = sim:VARO4\nGPIB0::7::INSTR = sim:VARO8\n");
  }
  void TearDown() override { visa::ResetForTests(); }
  base::FakeClock clock_;
  std::string popups_;
  ortellVAROX driver_{clock_, [this](const std::string& t, const std::string& x) { popups_ += t + "|" + x + "\n"; }};
  ViSession vi_ = VI_NULL;
};

TEST_F(SimInProcess, GpibAddressSevenOpensGpibSeven) {
  // GPIB goes by the address, 7, and needs no port or baud rate, hence the zeros; the serial opens
  // in this file go by port 3.
  ASSERT_GE(driver_.VAROX_init(kGpib, 7, 0, 0, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS) << popups_;
  ViChar model[kQueryTextSize];
  ASSERT_GE(driver_.VAROX_InstrumentQuery(vi_, model), VI_SUCCESS);
  EXPECT_STREQ(model, "VARO8");
  ViInt16 stb = 0;
  EXPECT_GE(driver_.VAROX_poll(vi_, &stb), VI_SUCCESS);
  // 0x10 is the message-available bit of the IEEE 488.2 status byte.
  EXPECT_EQ(stb & 0x10, 0) << "nothing pending";
  ViInt16 result = -1;
  EXPECT_GE(driver_.VAROX_selfTest(vi_, &result), VI_SUCCESS);
  EXPECT_EQ(result, 0);
  EXPECT_GE(driver_.VAROX_close(vi_, VI_FALSE), VI_SUCCESS);
}

TEST_F(SimInProcess, WaitMAVTimesOutAfterItsLimitOnBothBuses) {
  for (const ViInt16 kind : {kSerial, kGpib}) {
    SCOPED_TRACE(kind);
    // The same arguments serve both buses: serial takes port 3, GPIB takes address 7.
    ASSERT_GE(driver_.VAROX_init(kind, 7, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS);
    const auto start = clock_.Now();
    EXPECT_EQ(driver_.VAROX_waitMAV(vi_, 1000.0), kFailed);
    const auto took = clock_.Now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    // The wait may overshoot by up to 2 ms but must not end early. Running out of time gives
    // kFailed here, not VI_ERROR_TMO.
    EXPECT_LE(took, std::chrono::milliseconds(1002));
    driver_.VAROX_close(vi_, VI_TRUE);
  }
}

TEST_F(SimInProcess, DrainOnAnIdleSessionTakesOneTimeout) {
  ASSERT_GE(driver_.VAROX_init(kSerial, 0, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS);
  driver_.VAROX_setTimeout(vi_, 3000);
  const auto start = clock_.Now();
  // A drain ends when nothing has come for one time-out, so running into it is the normal end and
  // reported as success.
  EXPECT_EQ(driver_.VAROX_flushInstrData(vi_), VI_SUCCESS);
  EXPECT_EQ(clock_.Now() - start, std::chrono::milliseconds(3000));
}

TEST_F(SimInProcess, ErrorQueryFollowsTheLanguageAndSerialClearResetsIt) {
  ASSERT_GE(driver_.VAROX_init(kSerial, 0, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS);
  ASSERT_EQ(driver_.VAROX_changeLanguage(vi_, kShort), 1);
  ViInt32 code = -1;
  ViChar message[kQueryTextSize];
  EXPECT_EQ(driver_.VAROX_errorQuery(vi_, &code, message), VI_SUCCESS);
  EXPECT_EQ(code, 0) << message;
  ASSERT_GE(driver_.VAROX_DeviceClear(vi_), VI_SUCCESS);
  // The driver must follow the clear back to SCPI, or the next error query would go out in the
  // short form.
  EXPECT_EQ(driver_.language(), kScpi);
  // An unknown command leaves an error; the SCPI-form query fetches it.
  driver_.VAROX_writeInstrData(vi_, "NOSUCH\n");
  EXPECT_EQ(driver_.VAROX_errorQuery(vi_, &code, message), VI_SUCCESS);
  EXPECT_NE(code, 0);
  EXPECT_STRNE(message, "");
  ViUInt32 timeout = 0;
  viGetAttribute(vi_, VI_ATTR_TMO_VALUE, &timeout);
  EXPECT_EQ(timeout, 20000u) << "restored after the query";
}

TEST_F(SimInProcess, FaultsGiveTheirCodes) {
  ASSERT_GE(driver_.VAROX_init(kSerial, 0, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS);
  sim::Analyzer* sim = visa::SimAnalyzer("ASRL3::INSTR");
  ASSERT_NE(sim, nullptr);
  ASSERT_EQ(driver_.VAROX_changeLanguage(vi_, kShort), 1);
  ASSERT_EQ(driver_.VAROX_writeCmdwithOPCwaitB(vi_, "FRMT PACKED;*OPC?\n"), VI_SUCCESS);

  sim::Faults wrong;
  wrong.wrong_opc = true;
  // Set after the language and format handshakes, which this fault would have spoiled. The cases
  // below each start from a fresh Faults, so the previous fault is switched off.
  sim->SetFaults(wrong);
  EXPECT_EQ(driver_.VAROX_writeCmdwithOPCwaitB(vi_, "CONT OFF;*OPC?\n"), kFailed);

  sim::Faults silent;
  silent.silent = true;
  sim->SetFaults(silent);
  const auto start = clock_.Now();
  EXPECT_EQ(driver_.VAROX_writeCmdwithOPCwaitB(vi_, "CONT OFF;*OPC?\n"), VI_ERROR_TMO) << "bounded, not forever";
  // The completion wait has its own limit of 10 seconds; one more millisecond is allowed for the
  // last step.
  EXPECT_LE(clock_.Now() - start, std::chrono::milliseconds(10001));

  sim::Faults corrupt;
  corrupt.corrupt_header = true;
  sim->SetFaults(corrupt);
  EXPECT_EQ(driver_.VAROX_writeCmdwithOPCwaitB(vi_, "CONT OFF;*OPC?\n"), kNoBlockStart);
  sim->SetFaults({});
  // The reader stopped at the damaged header, so what is left of that reply must go before the
  // next command is sent.
  driver_.VAROX_flushInstrData(vi_);

  sim::Faults slow;
  slow.reply_delay = std::chrono::milliseconds(300);
  sim->SetFaults(slow);
  // A delay of 300 ms is well inside the limit, so a late answer still counts.
  EXPECT_EQ(driver_.VAROX_writeCmdwithOPCwaitB(vi_, "CONT OFF;*OPC?\n"), VI_SUCCESS);
}

TEST_F(SimInProcess, WrongResetReplyFailsTheOpenAndKeepsTheSession) {
  sim::Faults wrong;
  wrong.wrong_opc = true;
  // Has to be set before the open, because the reset answer is read inside it.
  visa::SimAnalyzer("ASRL3::INSTR")->SetFaults(wrong);
  EXPECT_EQ(driver_.VAROX_init(kSerial, 0, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0), kFailed);
  // A failed open still hands over a session, and closing it is up to the caller.
  EXPECT_NE(vi_, VI_NULL);
  EXPECT_GE(driver_.VAROX_close(vi_, VI_TRUE), VI_SUCCESS);
}

TEST_F(SimInProcess, ReadMeasurementRejectsIndicesOutsideTheTable) {
  ASSERT_GE(driver_.VAROX_init(kSerial, 0, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS);
  ViReal64 value = 0;
  EXPECT_EQ(driver_.VAROX_readMeasurement(vi_, 42, &value), kErrParameter2);
  EXPECT_EQ(driver_.VAROX_readMeasurement(vi_, -1, &value), kErrParameter2);
}

TEST_F(SimInProcess, CheckedOpenRejectsArgumentsInOrder) {
  // Each row spoils one argument and keeps the others valid. Rows of kind 1 fail on the address,
  // those of kind 0 on the port, the baud rate or a flag. The codes are not unique: an address of
  // 31 and an id flag of 2 both give kErrParameter2, and port 5 and a reset flag of 2 both give
  // kErrParameter3.
  struct Case {
    ViInt16 kind, address, port;
    ViInt32 baud;
    ViBoolean id, reset;
    ViStatus result;
  } cases[] = {
      {2, 7, 1, 9600, 0, 0, kErrParameter1},   {1, 0, 1, 9600, 0, 0, kErrParameter2},
      {1, 31, 1, 9600, 0, 0, kErrParameter2},  {0, 7, 5, 9600, 0, 0, kErrParameter3},
      {0, 7, 1, 1199, 0, 0, kErrParameter4},   {0, 7, 1, 115201, 0, 0, kErrParameter4},
      {0, 7, 1, 9600, 2, 0, kErrParameter2},   {0, 7, 1, 9600, 0, 2, kErrParameter3},
  };
  for (const Case& c : cases) {
    // Starts as a non-null value, so the check below proves that a rejected call clears the
    // handle.
    ViSession vi = 99;
    EXPECT_EQ(driver_.VAROX_Check(c.kind, c.address, c.port, c.baud, c.id, c.reset, &vi, 0), c.result);
    EXPECT_EQ(vi, VI_NULL);
  }
}

}  // namespace
}  // namespace driver
