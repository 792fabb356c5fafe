// Gated logging as the operator sets it up: the start/stop page's input boxes, through
// the confirmation of the parameters dialog, to the condition tested on each reading.

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "measure/reply.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"
#include "tests/measure_run/run_fixture.h"
#include "tests/setupfile/program.h"

namespace {

namespace ss = res::start_stop;

class Gating : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(work.path().empty());
    // Turns a failure reported by the scripted operator into a test failure at once, rather than
    // when TearDown reads the report.
    op.SetFailHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    ASSERT_EQ(app::StartQuenda(ui, state), 0);
    page = state.panels.panelStartStop;
    // Switches conditional logging on, which the first test reads back as cond_logging.
    ui.SetValue(page, ss::kConditions, 1);
  }
  void TearDown() override { EXPECT_EQ(op.Report(), ""); }

  void Tick(int input_control) { ui.SetValue(page, input_control, 1); }
  void Confirm() { ASSERT_EQ(ui.UserClick(state.panels.panelPar2, res::par2::kOk), ui::kOk); }

  // Declared first, so the directory exists before the interface is built and is removed after
  // everything below is destroyed.
  run_test::WorkDir work{"quenda_gating"};  // the confirmation writes setting.cfg here
  ui::Headless headless;
  // These references are bound to `headless`, which therefore has to be declared before them.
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
  // Input n has the weight 2^(n-1), so inputs 1 and 2 are bits 1 and 2 of the reading. With OR
  // either one is enough; 4 is input 3 alone, which is not ticked.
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
  // 15 is all four inputs on (1 + 2 + 4 + 8). Each round takes one bit away: for n = 3 the reading
  // is 15 - 4 = 11.
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(measure::CheckRunning(a, 0, 15.0 - (1 << (n - 1))), 0) << "input " << n << " off";
    EXPECT_EQ(measure::CheckRunning(a, 1, 15.0 - (1 << (n - 1))), 0) << "input " << n << " off";
  }
}

}  // namespace

namespace {

struct ModeCase {
  int mode;
  std::size_t digital_items;  // what the confirmation puts in the signal list
};

// Indexed by the mode number, so the order must follow the modes and a ModeCase may hold 0 to 4.
const char* const kModeNames[] = {"Normal", "CeHarmonics", "Flicker", "Harmonics99", "Transients"};

std::string ModeName(const ::testing::TestParamInfo<ModeCase>& i) { return kModeNames[i.param.mode]; }
void PrintTo(const ModeCase& c, std::ostream* os) { *os << kModeNames[c.mode]; }

class GatingPerMode : public setupfile_test::Workspace,
                      public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GatingPerMode, TheDigitalInputComesOnlyFromACatalogueThatHasIt) {
  setupfile_test::Program& p = Start(setupfile_test::EveryMode("VARO4"));
  ASSERT_TRUE(p.started);
  const state::Panels& P = p.s.panels;
  ASSERT_TRUE(p.Enter(P.panelStartStop, ss::kConditions, 1));
  ASSERT_TRUE(p.Enter(P.panelStartStop, ss::StartInput(1), 1));
  // Confirmed in the normal mode first, whose catalogue the program then keeps.
  ASSERT_EQ(p.Confirm(dir / "run.txt"), 0);
  ASSERT_TRUE(p.Enter(P.panelMeas, res::meas::kMode, GetParam().mode));
  // The second confirmation must not add the item again: the list still holds one afterwards, or
  // none in mode 4, where the item from the normal mode has to be gone as well.
  for (int twice = 0; twice < 2; ++twice) ASSERT_EQ(p.Confirm(dir / "run.txt"), 0);
  const auto& items = p.s.config.signals.items;
  ASSERT_EQ(items.size(), GetParam().digital_items);
  // rfind with position 0 can match at the very start alone, so this tests for a prefix.
  for (const state::SignalItem& item : items) EXPECT_EQ(item.text.rfind("Dinput", 0), 0u) << item.text;
}

INSTANTIATE_TEST_SUITE_P(Modes, GatingPerMode,
                         ::testing::Values(ModeCase{0, 1}, ModeCase{1, 1}, ModeCase{2, 1},
                                           ModeCase{3, 1}, ModeCase{4, 0}),
                         ModeName);

}  // namespace
