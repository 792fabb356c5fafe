// Closing a session whose analyzer cannot be cleared any more: the operator is told,
// and the session and its resource manager are closed all the same.

#include <gtest/gtest.h>

#include <string>

#include "base/clock.h"
#include "driver/ortellVAROX.h"
#include "sim/analyzer.h"
#include "visa/visa_config.h"

namespace driver {
namespace {

// Checks what closing a session does to its handles and to the simulated analyzer, on a good link
// and on a dropped one. The fixture opens ASRL1 on a fake clock and keeps both the session and its
// resource manager, because the tests ask about the two after the close. The driver's popups are
// gathered as "title|text" lines, so one string comparison covers both their number and their
// wording.
class Close : public testing::Test {
 protected:
  void SetUp() override {
    visa::ResetForTests();
    visa::SetClock(clock_);
    visa::LoadAliasText("ASRL1::INSTR = sim:VARO4\n");
    ASSERT_GE(driver_.VAROX_init(kSerial, 0, 1, 115200, VI_FALSE, VI_FALSE, &vi_, 0), VI_SUCCESS);
    // The manager must be fetched now, since a closed session can no longer be asked for it.
    ASSERT_GE(viGetAttribute(vi_, VI_ATTR_RM_SESSION, &rm_), VI_SUCCESS);
  }
  void TearDown() override { visa::ResetForTests(); }

  // Any status but an invalid object counts as open, so a manager that merely lacks this attribute
  // is not taken for closed.
  bool Open(ViSession object) {
    ViUInt16 kind = 0;
    return viGetAttribute(object, VI_ATTR_INTF_TYPE, &kind) != VI_ERROR_INV_OBJECT;
  }

  base::FakeClock clock_;
  std::string popups_;
  ortellVAROX driver_{clock_, [this](const std::string& t, const std::string& x) { popups_ += t + "|" + x + "\n"; }};
  ViSession vi_ = VI_NULL;
  ViSession rm_ = VI_NULL;
};

TEST_F(Close, AFailingClearIsReportedAndTheSessionAndManagerStillClose) {
  sim::Faults drop;
  drop.drop_after_replies = 0;
  visa::SimAnalyzer("ASRL1::INSTR")->SetFaults(drop);
  ASSERT_GE(driver_.VAROX_writeInstrData(vi_, "*IDN?\n"), VI_SUCCESS);
  ASSERT_LT(driver_.VAROX_DeviceClear(vi_), VI_SUCCESS) << "the link is gone";

  EXPECT_LT(driver_.VAROX_close(vi_, VI_FALSE), VI_SUCCESS);
  // The direct clear above and the close may raise just one popup between them.
  EXPECT_EQ(popups_,
            "Error|Cannot clear device\nThe device clear could not be sent: the connection was closed by the "
            "analyzer (or its adapter).\n");
  EXPECT_FALSE(Open(vi_));
  EXPECT_FALSE(Open(rm_));
}

TEST_F(Close, AFullCloseLeavesTheAnalyzerLocalWithContinuousOff) {
  ASSERT_GE(driver_.VAROX_writeInstrData(vi_, "CONT ON\n"), VI_SUCCESS);
  sim::Analyzer* analyzer = visa::SimAnalyzer("ASRL1::INSTR");
  ASSERT_TRUE(analyzer->Continuous());
  EXPECT_GE(driver_.VAROX_close(vi_, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(popups_, "");
  EXPECT_FALSE(analyzer->Continuous());
  EXPECT_EQ(analyzer->Remote(), sim::RemoteState::Local);
  EXPECT_FALSE(Open(vi_));
  EXPECT_FALSE(Open(rm_));
}

}  // namespace
}  // namespace driver
