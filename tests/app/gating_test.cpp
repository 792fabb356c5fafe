// Gated logging as the operator sets it up: the start/stop page's input boxes, through
// the confirmation of the parameters dialog, to the condition tested on each reading.

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "measure/reply.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"
#include "tests/measure_run/run_fixture.h"

namespace {

namespace ss = res::start_stop;

class Gating : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(work.path().empty());
    op.SetFailHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    ASSERT_EQ(app::StartQuenda(ui, state), 0);
    page = state.panels.panelStartStop;
    ui.SetValue(page, ss::kConditions, 1);
  }
  void TearDown() override { EXPECT_EQ(op.Report(), ""); }

  void Tick(int input_control) { ui.SetValue(page, input_control, 1); }
  void Confirm() { ASSERT_EQ(ui.UserClick(state.panels.panelPar2, res::par2::kOk), ui::kOk); }

  run_test::WorkDir work{"quenda_gating"};  // the confirmation writes setting.cfg here
  ui::Headless headless;
  ui::ScriptedOperator& op = headless.op;
  ui::Ui& ui = headless.ui;
  state::State state;
  int page = 0;
};

TEST_F(Gating, InputsTwoOrOneHoldForTheValueTwo) {
  Tick(ss::StartInput(1));
  Tick(ss::StartInput(2));
  ui.SetValue(page, ss::StartOperator(2), 1);  // OR
  Confirm();
  const state::AsParam& a = state.as_param;
  EXPECT_EQ(a.cond_logging, 1);
  EXPECT_EQ(measure::CheckRunning(a, 0, 2.0), 1);
  EXPECT_EQ(measure::CheckRunning(a, 0, 1.0), 1);
  EXPECT_EQ(measure::CheckRunning(a, 0, 4.0), 0);
}

TEST_F(Gating, EachInputTestsItsOwnBit) {
  for (int n = 1; n <= 4; ++n) {
    Tick(ss::StartInput(n));
    Tick(ss::StopInput(n));
  }
  Confirm();
  const state::AsParam& a = state.as_param;
  // All four joined by AND: every input must be on.
  EXPECT_EQ(measure::CheckRunning(a, 0, 15.0), 1);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(measure::CheckRunning(a, 0, 15.0 - (1 << (n - 1))), 0) << "input " << n << " off";
    EXPECT_EQ(measure::CheckRunning(a, 1, 15.0 - (1 << (n - 1))), 0) << "input " << n << " off";
  }
}

}  // namespace
