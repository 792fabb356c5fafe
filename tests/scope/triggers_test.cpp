// The operator's side of the triggers on the real panels, headless: the extended
// trigger's dialog per group, the digital-input condition controls of the start/stop
// page, the trigger-conditions command and the panels that only need closing.

#include <gtest/gtest.h>

#include <vector>

#include "config/channels.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"
#include "tests/menus/menus_fixture.h"

namespace {

namespace ss = res::start_stop;
namespace x = res::xtrig;

// Runs on the program started by the base fixture and adds short readers for what the operator
// would see. The tests act through UserSetValue, UserClick and UserMenu, then compare both the
// panels and the stored configuration. Panel handles are read from state.panels at each call, so
// none is cached here.
class Triggers : public menus_test::Started {
 protected:
  void SetUp() override {
    Started::SetUp();
    // As after a discovery: every page of the dialog can be used.
    for (int page = 1; page <= 6; ++page)
      ui.SetTabPageDimmed(state.panels.panelPar2, res::par2::kTab, page, false);
    ui.SetTabPageDimmed(state.panels.panelMeas, res::meas::kTab, 0, false);
  }
  // The control must exist on that panel, because the returned view is followed directly.
  bool Dimmed(int panel, int control) {
    return ui.ViewControl(panel, control)->dimmed;
  }
  bool Popup(int panel) { return ui.ViewPanel(panel)->popup; }
  // Gives one flag per tab page in page order, as a copy, so a test can compare the whole dialog
  // at once.
  std::vector<bool> TabsDimmed() {
    return ui.ViewControl(state.panels.panelPar2, res::par2::kTab)->tab_dimmed;
  }
  int normal() const { return state.panels.panelMeasN; }
  int xtrig() const { return state.panels.panelXTrig; }
  int page() const { return state.panels.panelStartStop; }
};

// Value 4 of a group's Sync ring is the source "X". Choosing it notes the group in state.group and
// opens the dialog filled from xtrig_A for group 0 or xtrig_B for group 1; OK then writes the four
// fields back to that record.
TEST_F(Triggers, SourceXOpensTheDialogOnItsGroupsRecordAndOkStoresThatRecordOnly) {
  for (int group : {0, 1}) {
    // Both records are set again in each round, because OK in the first round has overwritten
    // xtrig_A. Their eight values all differ, so a mix-up of groups or fields shows.
    state.config.xtrig_A = {1, 2, 0.5f, 1.5f};
    state.config.xtrig_B = {3, 4, 2.5f, 3.5f};
    // These are copies on purpose: they must hold the values from before OK, whereas the
    // references taken after it read the configuration as it then stands.
    const state::XTrig other = group == 0 ? state.config.xtrig_B : state.config.xtrig_A;
    const state::XTrig own = group == 0 ? state.config.xtrig_A : state.config.xtrig_B;
    ASSERT_EQ(ui.UserSetValue(normal(), res::meas_n::Sync(group), 4), ui::kOk) << group;
    ASSERT_TRUE(Popup(xtrig())) << group;
    EXPECT_EQ(state.group, group);
    EXPECT_EQ(ui::GetI(ui, xtrig(), x::kTrde), own.de);
    EXPECT_EQ(ui::GetI(ui, xtrig(), x::kTrdf), own.df);
    EXPECT_FLOAT_EQ(ui::GetF(ui, xtrig(), x::kTrdl), own.dl);
    EXPECT_FLOAT_EQ(ui::GetF(ui, xtrig(), x::kTrdh), own.dh);
    ASSERT_EQ(ui.UserSetValue(xtrig(), x::kTrde, 17), ui::kOk);
    ASSERT_EQ(ui.UserSetValue(xtrig(), x::kTrdf, 18), ui::kOk);
    ASSERT_EQ(ui.UserSetValue(xtrig(), x::kTrdl, 4.25), ui::kOk);
    ASSERT_EQ(ui.UserSetValue(xtrig(), x::kTrdh, 5.75), ui::kOk);
    ASSERT_EQ(ui.UserClick(xtrig(), x::kOk), ui::kOk);
    EXPECT_FALSE(ui.ViewPanel(xtrig())->visible);
    const state::XTrig& stored = group == 0 ? state.config.xtrig_A : state.config.xtrig_B;
    const state::XTrig& kept = group == 0 ? state.config.xtrig_B : state.config.xtrig_A;
    EXPECT_EQ(stored.de, 17);
    EXPECT_EQ(stored.df, 18);
    EXPECT_FLOAT_EQ(stored.dl, 4.25f);
    EXPECT_FLOAT_EQ(stored.dh, 5.75f);
    EXPECT_EQ(kept.de, other.de);
    EXPECT_EQ(kept.df, other.df);
    EXPECT_FLOAT_EQ(kept.dl, other.dl);
  }
}

// The dialog's controls are only a draft until OK: the 99 entered below is dropped by Cancel, and
// the record still holds 3.
TEST_F(Triggers, CancelKeepsTheRecordAndOtherSourcesOpenNothing) {
  state.config.xtrig_B = {3, 4, 2.5f, 3.5f};
  ASSERT_EQ(ui.UserSetValue(normal(), res::meas_n::Sync(1), 4), ui::kOk);
  ASSERT_EQ(ui.UserSetValue(xtrig(), x::kTrde, 99), ui::kOk);
  ASSERT_EQ(ui.UserClick(xtrig(), x::kCancel), ui::kOk);
  EXPECT_FALSE(ui.ViewPanel(xtrig())->visible);
  EXPECT_EQ(state.config.xtrig_B.de, 3);
  // Cancel has just hidden the panel, so a source that opened the dialog would show up as a
  // visible panel.
  for (int source : {2, 3, 5, 0}) {
    ASSERT_EQ(ui.UserSetValue(normal(), res::meas_n::Sync(0), source), ui::kOk) << source;
    EXPECT_FALSE(ui.ViewPanel(xtrig())->visible) << source;
  }
}

// The ring value alone cannot decide whether the dialog opens, since the same 4 means a channel
// here; the model has to be consulted, which is why it is set before the choice is made.
TEST_F(Triggers, OnAVaro8TheSourceOfValueFourIsAChannelAndOpensNothing) {
  state.as_param.model = state::kModelVaro8;
  // Fields not set in the loop start as zero. All eight channels go to group B, the group whose
  // ring is filled below.
  state::ChannelTable table{};
  for (int k = 0; k < 8; ++k) {
    table[k].used = 1;
    table[k].kind = state::kKindMeasured;
    table[k].group = state::kGroupB;
  }
  // "U2" carries the value that means "X" on the other models.
  ui::FillRing(ui, normal(), res::meas_n::Sync(1), config::SyncSources(2, 8, table, state::kGroupB));
  ASSERT_EQ(ui.UserSetValue(normal(), res::meas_n::Sync(1), 4), ui::kOk);
  EXPECT_FALSE(ui.ViewPanel(xtrig())->visible);
  // The choice still notes its group, even though no dialog follows.
  EXPECT_EQ(state.group, 1);
}

// The ticks differ between the sides (2 and 4 for start, 3 for stop), so reading the wrong side
// would fail. Input 1 stays unticked, and switching the conditions on offers inputs 2 to 4 all the
// same.
TEST_F(Triggers, TheConditionsSwitchOffersTheInputsAndOnlyTheOperatorsOfTickedOnes) {
  ui.SetValue(page(), ss::StartInput(2), 1);
  ui.SetValue(page(), ss::StartInput(4), 1);
  ui.SetValue(page(), ss::StopInput(3), 1);
  ASSERT_EQ(ui.UserClick(page(), ss::kConditions), ui::kOk);  // on
  for (int control : {ss::kHold, ss::kStartLabel, ss::kStopLabel})
    EXPECT_FALSE(Dimmed(page(), control)) << control;
  for (int n = 1; n <= 4; ++n) {
    EXPECT_FALSE(Dimmed(page(), ss::StartInput(n))) << n;
    EXPECT_FALSE(Dimmed(page(), ss::StopInput(n))) << n;
  }
  EXPECT_FALSE(Dimmed(page(), ss::StartOperator(2)));
  EXPECT_TRUE(Dimmed(page(), ss::StartOperator(3)));
  EXPECT_FALSE(Dimmed(page(), ss::StartOperator(4)));
  EXPECT_TRUE(Dimmed(page(), ss::StopOperator(2)));
  EXPECT_FALSE(Dimmed(page(), ss::StopOperator(3)));
  EXPECT_TRUE(Dimmed(page(), ss::StopOperator(4)));

  // The second click switches the conditions off. Operators of ticked inputs must dim as well: a
  // tick offers an operator only while the conditions are on.
  ASSERT_EQ(ui.UserClick(page(), ss::kConditions), ui::kOk);  // off
  for (int control : {ss::kHold, ss::kStartLabel, ss::kStopLabel})
    EXPECT_TRUE(Dimmed(page(), control)) << control;
  for (int n = 1; n <= 4; ++n) {
    EXPECT_TRUE(Dimmed(page(), ss::StartInput(n))) << n;
    EXPECT_TRUE(Dimmed(page(), ss::StopInput(n))) << n;
    // Input 1 is skipped because operators are addressed for inputs 2 to 4 only.
    if (n > 1) {
      EXPECT_TRUE(Dimmed(page(), ss::StartOperator(n))) << n;
      EXPECT_TRUE(Dimmed(page(), ss::StopOperator(n))) << n;
    }
  }
}

// A click toggles an input, so the steps depend on their order. Ticking an input from 2 to 4
// brings its own operator, while unticking input 1 dims all later inputs and their operators.
// Ticking input 1 again must restore what was there before, not a blank row.
TEST_F(Triggers, InputOneOffersTheLaterInputsAndEachInputItsOperator) {
  ASSERT_EQ(ui.UserClick(page(), ss::kConditions), ui::kOk);
  // The same steps run on the start side and then on the stop side; the two lambdas pick the
  // control numbers, so one body covers both.
  for (bool stop : {false, true}) {
    auto input = [stop](int n) { return stop ? ss::StopInput(n) : ss::StartInput(n); };
    auto op = [stop](int n) { return stop ? ss::StopOperator(n) : ss::StartOperator(n); };
    ASSERT_EQ(ui.UserClick(page(), input(1)), ui::kOk);  // ticked
    ASSERT_EQ(ui.UserClick(page(), input(3)), ui::kOk);  // ticked: its operator comes
    EXPECT_FALSE(Dimmed(page(), op(3))) << stop;
    EXPECT_TRUE(Dimmed(page(), op(2))) << stop;
    ASSERT_EQ(ui.UserClick(page(), input(1)), ui::kOk);  // unticked: all later ones go
    for (int n = 2; n <= 4; ++n) {
      EXPECT_TRUE(Dimmed(page(), input(n))) << stop << n;
      EXPECT_TRUE(Dimmed(page(), op(n))) << stop << n;
    }
    ASSERT_EQ(ui.UserClick(page(), input(1)), ui::kOk);  // ticked again
    for (int n = 2; n <= 4; ++n) {
      EXPECT_FALSE(Dimmed(page(), input(n))) << stop << n;
      // Input 3 kept its tick while it was dimmed, so only its operator returns; those of the
      // unticked inputs 2 and 4 stay dimmed.
      EXPECT_EQ(Dimmed(page(), op(n)), n != 3) << stop << n;
    }
    ASSERT_EQ(ui.UserClick(page(), input(3)), ui::kOk);  // unticked
    EXPECT_TRUE(Dimmed(page(), op(3))) << stop;
  }
}

// The command opens the setup dialog in a restricted form, marked by transient_only = 1. Closing
// must clear that mark, and the next normal opening must lift the restrictions, or the operator
// would be left with dimmed pages.
TEST_F(Triggers, TriggerConditionsOfferOnlyTheMeasurementPageUntilTheDialogCloses) {
  // The dialog is taken down first, so that the popup found after the command is the command's own
  // doing.
  ui.RemovePopup(state.panels.panelPar2);
  state.as_param.mode = 4;
  measure::ApplyProgramState(ui, state, 2);
  // Page 5 is made active so that finding page 2 afterwards proves that the command switched
  // pages.
  ui.SetActiveTabPage(state.panels.panelPar2, res::par2::kTab, 5);
  ASSERT_EQ(ui.UserMenu(bar(), res::menu::kTriggerCond), ui::kOk);
  ASSERT_TRUE(Popup(state.panels.panelPar2));
  EXPECT_EQ(state.config.transient_only, 1);
  // Starting from -1 keeps a failed read from passing as page 2.
  int active = -1;
  ui.GetActiveTabPage(state.panels.panelPar2, res::par2::kTab, &active);
  EXPECT_EQ(active, 2);
  // Pages 0 and 2 stay usable and the other five are dimmed. The fixture had enabled pages 1 to 6,
  // so the dimming of 1 and 3 to 6 comes from the command.
  EXPECT_EQ(TabsDimmed(), (std::vector<bool>{false, true, false, true, true, true, true}));
  EXPECT_TRUE(Dimmed(state.panels.panelMeas, res::meas::kMode));

  ASSERT_EQ(ui.UserClick(state.panels.panelPar2, res::par2::kCancel), ui::kOk);
  EXPECT_EQ(state.config.transient_only, 0);
  EXPECT_FALSE(ui.ViewPanel(state.panels.panelPar2)->visible);
  // Opened normally again, the dialog offers every page and the mode choice.
  app::StartSetup(ui, state);
  // All seven pages must be usable again, including the five that the command had dimmed.
  EXPECT_EQ(TabsDimmed(), std::vector<bool>(7, false));
  EXPECT_FALSE(Dimmed(state.panels.panelMeas, res::meas::kMode));
}

// Each panel is paired with its own OK control, since the control numbers belong to the panel.
// Covering another such panel takes only one more pair.
TEST_F(Triggers, OkHidesThePanelsThatOnlyNeedClosing) {
  ui.RemovePopup(state.panels.panelPar2);
  const std::pair<int, int> panels[] = {{state.panels.panelHandleERR, res::error::kOk},
                                        {state.panels.panelContinue, res::continue_panel::kOk},
                                        {state.panels.panelTransParam, res::trans_param::kOk}};
  for (const auto& [panel, ok] : panels) {
    ui.DisplayPanel(panel);
    ASSERT_EQ(ui.UserClick(panel, ok), ui::kOk) << panel;
    EXPECT_FALSE(ui.ViewPanel(panel)->visible) << panel;
    // The main panel must survive each click: OK closes the panel it sits on and nothing beneath
    // it.
    EXPECT_TRUE(ui.ViewPanel(state.panels.panelHandle)->visible);
  }
}

}  // namespace
