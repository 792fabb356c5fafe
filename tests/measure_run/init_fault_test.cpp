// A session start that fails at any step of the analyzer's set-up leaves no VISA
// session and no resource manager open, and the operator sees what failed, the
// driver's own messages included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/discovery.h"
#include "measure/session_init.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"
#include "sim/analyzer.h"
#include "tests/measure_run/run_fixture.h"
#include "visa/session.h"
#include "visa/session_table.h"
#include "visa/visa_config.h"
#include "tests/support/case_name.h"

namespace init_faults {

struct Popup {
  const char* title;
  const char* text;
};

struct InitFault {
  const char* name;
  sim::Faults faults;
  const char* extra_lines;      // settings script lines after the usual three
  std::vector<Popup> popups;    // in order
};

class InitFails : public ::testing::TestWithParam<InitFault> {
 protected:
  void SetUp() override {
    work = std::make_unique<run_test::WorkDir>("quenda_init");
    ASSERT_FALSE(work->path().empty());
    op.SetFailHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    visa::ResetForTests();
    visa::SetClock(headless.clock);
    visa::LoadAliasText("ASRL1::INSTR = sim:VARO4\n");
    run_test::PrepareSession(ui, state, work->path());
    run_test::WriteSettings(work->path(), GetParam().extra_lines);
    visa::SimAnalyzer("ASRL1::INSTR")->SetFaults(GetParam().faults);
  }
  void TearDown() override {
    visa::ResetForTests();
    work.reset();
    EXPECT_EQ(op.Report(), "");
  }

  /// Objects of the VISA session table open now.
  static std::size_t OpenObjects() { return visa::SessionTable::Instance().OpenCount(); }

  ui::Headless headless;
  ui::ScriptedOperator& op = headless.op;
  ui::Ui& ui = headless.ui;
  state::State state;
  std::unique_ptr<run_test::WorkDir> work;
};

TEST_P(InitFails, LeavesNoSessionOpenAndTellsTheOperator) {
  for (const Popup& p : GetParam().popups) op.ExpectMessage(p.title, p.text);
  const std::size_t before = OpenObjects();
  EXPECT_LT(measure::InitVAROSession(ui, state), 0);
  EXPECT_EQ(OpenObjects(), before);
  EXPECT_EQ(static_cast<ViSession>(state.id), VI_NULL);
  EXPECT_EQ(state.VAROX_open.load(), 0);
  int led = -1;
  ui.GetInt(state.panels.panelHandle, res::main_panel::kConnectionLed, &led);
  EXPECT_EQ(led, 0);
}

constexpr const char* kNoAnswer = "No answer to *RST;*OPC?";
constexpr const char* kConfiguring = "Error while configuring VARO";
// The second lines: what happened and what to check.
constexpr const char* kNoReset =
    "The analyzer did not complete the reset: check the cable and the analyzer's interface "
    "settings.";
#define QUENDA_UNCONFIRMED                                                                    \
  "\nThe analyzer did not confirm this line with \"1\": check the line in setting.cfg and " \
  "the analyzer's options."

INSTANTIATE_TEST_SUITE_P(
    Faults, InitFails,
    ::testing::Values(
        InitFault{"silent_analyzer", run_test::FaultOf(&sim::Faults::silent), "", {{kNoAnswer, kNoReset}}},
        InitFault{"wrong_reset_reply", run_test::FaultOf(&sim::Faults::wrong_opc), "", {{kNoAnswer, kNoReset}}},
        // A line whose reply is not the completion: the driver names the command.
        InitFault{"failing_script_line", {}, "*IDN?\n",
                  {{"Answer to *IDN?\n", ""}, {kConfiguring, "*IDN?" QUENDA_UNCONFIRMED}}},
        // The reset and the first script line are answered, then the link goes.
        InitFault{"dropped_link", run_test::DropAfter(2), "",
                  {{kConfiguring, "CYCL 0.500000;*OPC?\nThe connection to the analyzer was lost: check the "
                                 "cable and the analyzer's interface settings."}, {"Error", "Cannot clear device\nThe device clear could not be sent: the connection was "
                                                     "closed by the analyzer (or its adapter)."}}}),
    test_support::ByName());

class MissingInterface : public InitFails {
 protected:
  bool Searched() const { return std::string(GetParam().name) == "searched"; }
};

// The set-up names a port that does not exist here (a configuration made elsewhere):
// the operator is told so and offered the search, which finds the analyzer where it is.
TEST_P(MissingInterface, IsToldAndTheSearchIsOffered) {
  state.iface.com_port = 5;
  op.ExpectMessage(kNoAnswer, "No such resource: the interface chosen on the start page does not exist here.");
  op.ExpectConfirm(measure::kSearchOfferTitle,
                   "The interface of this set-up, ASRL5::INSTR, does not exist here.\nSearch for the analyzer on "
                   "the start page?",
                   Searched());
  // The values chosen would be lost by a new discovery: its own question, answered yes.
  if (Searched()) op.ExpectConfirm(discovery::kNewDiscoveryTitle, discovery::kNewDiscoveryText, true);
  EXPECT_LT(measure::InitVAROSession(ui, state), 0);
  EXPECT_EQ(state.iface.com_port, Searched() ? 1 : 5);
  EXPECT_EQ(ui.ViewPanel(state.panels.panelPar2)->visible, Searched());
}

INSTANTIATE_TEST_SUITE_P(Answers, MissingInterface,
                         ::testing::Values(InitFault{"searched", {}, "", {}}, InitFault{"declined", {}, "", {}}),
                         test_support::ByName());

}  // namespace init_faults
