// The main window's commands that reach the configuration: the dialog's pages on their
// own from the configuration menu, and the value-trigger switch with its companions.

#include <gtest/gtest.h>

#include <string>

#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "measure/program_state.h"
#include "resources/quenda_uir.h"
#include "tests/config/dialog_fixture.h"

namespace config {
namespace {

namespace m = res::menu;
namespace mp = res::main_panel;

// The base fixture leaves the modal dialog up, and that would block the menu and the main panel.
// Its start-up has to run first, because the panel handles used afterwards are filled in there.
class Commands : public Dialog {
 protected:
  void SetUp() override {
    Dialog::SetUp();
    // What a discovery leaves: the dialog closed, the main window usable.
    ui.RemovePopup(state.panels.panelPar2);
    ui.SetPanelAttr(state.panels.panelHandle, ui::PanelAttr::Dimmed, 0);
  }
  // An empty view counts as not visible, so an unknown control gives false instead of a read
  // through an empty result.
  bool Visible(int panel, int control) {
    const auto v = ui.ViewControl(panel, control);
    return v && v->visible;
  }
  /// One value in the signal list, so the value-trigger switch is offered.
  void PickOne() {
    // The signal has to be in the model before the two display calls: InsertTrigAttr offers the
    // switch for a filled list and hides it for an empty one.
    ResetCatalogue(state.config, kModeNormal);
    int to = 1;
    // A fatal assertion leaves this helper but not the test that called it, so callers wrap
    // PickOne in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(Pick(state.config, 0, 1, &to, 0), PickResult::kAdded);
    ShowSignalList(ui, state);
    InsertTrigAttr(ui, state);
    ASSERT_TRUE(Visible(state.panels.panelHandle, mp::kTrigger));
  }
};

TEST_F(Commands, ConfigurationMenuBringsUpTheDialogOnOnePage) {
  const struct {
    int item;
    // A pointer to member lets the table name a page without holding its handle; the handle is
    // read from state.panels in the loop.
    int state::Panels::*page;
  } cases[] = {{m::kLogOptions, &state::Panels::panelParam},
               {m::kMeasureParams, &state::Panels::panelMeas},
               {m::kInputsOutputs, &state::Panels::panelIO}};
  measure::ApplyProgramState(ui, state, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const int page = state.panels.*c.page;
    ASSERT_EQ(ui.UserMenu(state.panels.menuHandle, c.item), ui::kOk);
    ASSERT_TRUE(DialogUp());
    EXPECT_EQ(ActiveTab(), TabOf(page));
    EXPECT_FALSE(ui.ViewControl(state.panels.panelPar2, res::par2::kTab)
                     ->tab_dimmed[static_cast<std::size_t>(TabOf(page))]);
    ASSERT_EQ(ui.UserMenu(state.panels.menuHandle, c.item), ui::kErrBlocked)
        << "the modal dialog keeps the menu from a second call";
    EXPECT_EQ(ui.PopupStack().size(), 1u);
    // The popup has to go before the next case, or its menu command would be refused just as the
    // second call was.
    ui.RemovePopup(state.panels.panelPar2);
  }
}

TEST_F(Commands, SetUpCommandsAreDimmedWhileASessionIsOpen) {
  for (int program_state : {2, 3}) {
    measure::ApplyProgramState(ui, state, program_state);
    for (int item : {m::kLogOptions, m::kMeasureParams, m::kInputsOutputs, m::kLogFile}) {
      EXPECT_EQ(ui.UserMenu(state.panels.menuHandle, item), ui::kErrBlocked)
          << program_state << " " << item;
    }
    EXPECT_FALSE(DialogUp()) << program_state;
  }
}

TEST_F(Commands, ValueTriggerShowsItsCompanionsExactlyWhileOn) {
  const int p = state.panels.panelHandle;
  ASSERT_NO_FATAL_FAILURE(PickOne());
  EXPECT_FALSE(Visible(p, mp::kTriggerAbove));
  EXPECT_FALSE(Visible(p, mp::kTriggerLevel));
  // The last value is 1 so that the trigger and both companions are showing when the list is
  // emptied below.
  for (int on : {1, 0, 1}) {
    ASSERT_EQ(ui.UserClick(p, mp::kTrigger), ui::kOk);  // the operator flips it
    EXPECT_EQ(Visible(p, mp::kTriggerAbove), on == 1) << on;
    EXPECT_EQ(Visible(p, mp::kTriggerLevel), on == 1) << on;
  }
  // Emptying the signal list switches the trigger off, and its companions go with it.
  state.config.signals = {};
  // Clearing the model does not redraw anything by itself; this call brings the controls into line
  // with the empty list.
  InsertTrigAttr(ui, state);
  EXPECT_FALSE(Visible(p, mp::kTrigger));
  EXPECT_FALSE(Visible(p, mp::kTriggerAbove));
  EXPECT_FALSE(Visible(p, mp::kTriggerLevel));
}

TEST_F(Commands, StepOperationTakesTheValueTriggerAway) {
  const int p = state.panels.panelHandle;
  ASSERT_NO_FATAL_FAILURE(PickOne());
  ASSERT_EQ(ui.UserClick(p, mp::kTrigger), ui::kOk);
  ASSERT_TRUE(Visible(p, mp::kTriggerLevel));
  measure::ApplyProgramState(ui, state, 1);
  ASSERT_EQ(ui.UserMenu(state.panels.menuHandle, m::kStep), ui::kOk);
  // The start value -1 is neither on nor off, so a read that stores nothing fails the check.
  int on = -1;
  ui.GetInt(p, mp::kTrigger, &on);
  EXPECT_EQ(on, 0);
  EXPECT_FALSE(Visible(p, mp::kTrigger));
  EXPECT_FALSE(Visible(p, mp::kTriggerAbove));
  EXPECT_FALSE(Visible(p, mp::kTriggerLevel));
}

}  // namespace
}  // namespace config
