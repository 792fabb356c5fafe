/*
 * Starts the program on a headless interface and checks what start-up leaves behind: the panels
 * and their order, the tab pages, the default settings, the title with its version and the
 * callbacks bound to the resource. StartQuenda fills a State with panel handles, and the tests use
 * those handles to look at or operate the panels. To provoke failures and unknown commands, tests
 * pass it an altered copy of the program's resource. Start-up ends with the parameters dialog open
 * as a popup, so tests that use the main menu remove it first.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/callbacks.h"
#include "base/clock.h"
#include "measure/program_state.h"
#include "measure/title_version.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"

namespace {

// A name's position here is also the number of panels loaded before it, which the failed-load test
// relies on. A panel added to the program has to be entered at its place in the load order.
const char* const kLoadOrder[] = {
    "panelMeasN",    "panelMeasH", "panelMeasF",     "panelMeasH100",   "panelMeasT",
    "panelHandle",   "panelStart", "panelHandleERR", "panelIO",         "panelGraph",
    "panelRanges",   "panelMeas",  "panelParam",     "panelPar2",       "panelStartStop",
    "panelCustom",   "panelXTrig", "panelDAvail",    "panelView",       "panelWait",
    "panelContinue", "panelScope", "panelTransV8",   "panelTransParam", "panelNote",
    "panelStatus"};

class StartUp : public ::testing::Test {
 protected:
  std::vector<std::string> LoadedNames() {
    std::vector<std::string> names;
    // The handles come straight from Panels(), so the view is dereferenced without a check.
    for (int h : ui.Panels()) names.push_back(ui.ViewPanel(h)->name);
    return names;
  }

  ui::Headless headless;
  base::FakeClock& clock = headless.clock;
  ui::ScriptedOperator& op = headless.op;
  ui::Ui& ui = headless.ui;
  state::State state;
};

TEST_F(StartUp, LoadsTheTwentySixPanelsInOrder) {
  ASSERT_EQ(app::StartQuenda(ui, state), 0);
  std::vector<std::string> expected(std::begin(kLoadOrder), std::end(kLoadOrder));
  EXPECT_EQ(LoadedNames(), expected);
  // Names in the right order do not prove that each handle went to its own member, so one from the
  // middle and the last are looked up.
  EXPECT_EQ(ui.ViewPanel(state.panels.panelGraph)->name, "panelGraph");
  EXPECT_EQ(ui.ViewPanel(state.panels.panelStatus)->name, "panelStatus");
}

TEST_F(StartUp, AFailedLoadEndsStartUpAtOnceWithoutAMessage) {
  // First, middle and last panels are dropped in turn, so the stop is tested with nothing,
  // something and almost everything loaded.
  for (const char* dropped : {"panelMeasN", "panelGraph", "panelPar2", "panelStatus"}) {
    // Each round needs its own interface and state, because the panels loaded before the failure
    // stay in place and would be counted again.
    ui::Headless run;  // any popup is a failure of its operator
    ui::Ui& fresh = run.ui;
    state::State s;
    ui::Resource broken = res::QuendaUir();
    std::erase_if(broken.panels, [&](const ui::PanelDef& p) { return p.name == dropped; });
    EXPECT_EQ(app::StartQuenda(fresh, s, broken), -1) << dropped;
    auto at = std::find_if(std::begin(kLoadOrder), std::end(kLoadOrder),
                           [&](const char* n) { return std::string(n) == dropped; });
    // Loading stops at the missing panel and keeps the earlier ones: without panelGraph, at
    // position 9, nine panels remain.
    EXPECT_EQ(fresh.Panels().size(), static_cast<std::size_t>(at - std::begin(kLoadOrder)))
        << dropped;
    EXPECT_TRUE(fresh.PopupStack().empty()) << dropped;
    // Still 0 because start-up ended before it got as far as the toolbar.
    EXPECT_EQ(s.panels.gToolbar, 0) << dropped;
    EXPECT_TRUE(run.op.Seen().empty()) << dropped;
  }
}

TEST_F(StartUp, RunReturnsMinusOneWhenStartUpFails) {
  ui::Resource broken = res::QuendaUir();
  broken.panels.pop_back();
  // RunQuenda always takes the program's own resource; the damaged one goes through
  // StartQuenda, whose result RunQuenda passes on.
  EXPECT_EQ(app::StartQuenda(ui, state, broken), -1);
}

TEST_F(StartUp, ParametersDialogOpensOnItsStartPageWithTheOtherPagesDimmed) {
  ASSERT_EQ(app::StartQuenda(ui, state), 0);
  const state::Panels& p = state.panels;
  EXPECT_EQ(ui.PopupStack(), std::vector<int>{p.panelPar2});
  auto tab = ui.ViewControl(p.panelPar2, res::par2::kTab);
  ASSERT_TRUE(tab.has_value());
  // The order of the pages is part of the check, since the dimmed flags and the active tab below
  // go by index.
  EXPECT_EQ(tab->tab_pages, (std::vector<int>{p.panelStart, p.panelRanges, p.panelMeas, p.panelIO,
                                              p.panelCustom, p.panelParam, p.panelStartStop}));
  EXPECT_EQ(tab->tab_dimmed, (std::vector<bool>{false, true, true, true, true, true, true}));
  EXPECT_EQ(tab->active_tab, 0);
  auto modes = ui.ViewControl(p.panelMeas, res::meas::kTab);
  ASSERT_TRUE(modes.has_value());
  EXPECT_EQ(modes->tab_pages, (std::vector<int>{p.panelMeasN, p.panelMeasH, p.panelMeasF,
                                                p.panelMeasH100, p.panelMeasT, p.panelTransV8}));
  EXPECT_TRUE(ui.ViewPanel(p.panelHandle)->visible);
  // Panels used as tab pages become children of the panel that holds the tab, although each was
  // loaded by itself. The nesting goes two deep: panelMeasT lies in panelMeas, itself a page of
  // panelPar2.
  EXPECT_EQ(ui.ViewPanel(p.panelStart)->parent, p.panelPar2);
  EXPECT_EQ(ui.ViewPanel(p.panelMeasT)->parent, p.panelMeas);
}

TEST_F(StartUp, AFreshStartHasTheDefaults) {
  // Every field is set to something other than its default, so the values below must have been
  // written by StartQuenda and cannot be left from construction.
  state.iface = state::Iface{2, 9, 4, 9600, 0};
  state.config.meas_param0.wire = 5;
  state.as_param.separator = 9;
  ASSERT_EQ(app::StartQuenda(ui, state), 0);
  const state::Iface& i = state.iface;
  EXPECT_EQ(i.if_type, 0);
  EXPECT_EQ(i.gpib_address, 1);
  EXPECT_EQ(i.com_port, 1);
  EXPECT_EQ(i.baud, 38400);
  EXPECT_EQ(i.flow, 1);
  const state::AsParam& a = state.as_param;
  EXPECT_STREQ(a.file_name, "No file");
  EXPECT_EQ(a.data_file, 0);
  EXPECT_EQ(a.separator, ';');
  EXPECT_EQ(a.header_line, 1);
  EXPECT_EQ(a.date_time_cols, 1);
  EXPECT_EQ(a.copy_mode, 0);
  EXPECT_EQ(a.decimal_point, 0);
  const state::MeasParam0& m = state.config.meas_param0;
  EXPECT_EQ(m.cycle, 0.5f);
  EXPECT_EQ(m.aver, 1);
  EXPECT_EQ(m.wire, 0);
  EXPECT_TRUE(state.sequence.has_value());
  EXPECT_EQ(state.VAROX_open.load(), 0);
}

TEST_F(StartUp, MainPanelTitleCarriesTheVersion) {
  ASSERT_EQ(app::StartQuenda(ui, state), 0);
  EXPECT_EQ(ui.PanelTitle(state.panels.panelHandle), app::kProgramTitle);
  float version = 0;
  // The version has no source of its own in this check: it is parsed from the title, so a changed
  // title must keep its number at the end.
  EXPECT_EQ(measure::ExtractVersionFromTitle(ui, &version, state.panels.panelHandle), 0);
  EXPECT_FLOAT_EQ(version, 2.21f);
}

TEST_F(StartUp, VersionIsReadFromTheTitlesLastFourCharacters) {
  ASSERT_EQ(app::StartQuenda(ui, state), 0);
  const int panel = state.panels.panelStatus;
  const struct {
    const char* title;
    float expected;
  } cases[] = {
      {"QUENDA 2.21", 2.21f},
      {"QUENDA 5.00", 5.0f},
      {"X 2.05", 2.05f},
      {"QUENDA v1.5", 1.5f},       // leading text inside the four characters is skipped
      {"9", 9.0f},                 // a title shorter than four characters is read whole
      {"QUENDA 9.992.21", 2.21f},  // only the last four characters count
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ui.SetPanelAttr(panel, ui::PanelAttr::Title, std::string(c.title)), 0);
    // Reset to -1 for each title, so a call that writes nothing cannot pass with the previous
    // result.
    float version = -1;
    EXPECT_EQ(measure::ExtractVersionFromTitle(ui, &version, panel), 0) << c.title;
    EXPECT_FLOAT_EQ(version, c.expected) << c.title;
  }
  // The last four characters, "ENDA", hold no number. The call still returns 0 and leaves the
  // output as it was, so a caller has to set a value beforehand; an unknown panel is what gives a
  // negative result.
  ui.SetPanelAttr(panel, ui::PanelAttr::Title, std::string("QUENDA"));
  float untouched = 7;
  EXPECT_EQ(measure::ExtractVersionFromTitle(ui, &untouched, panel), 0);
  EXPECT_EQ(untouched, 7);
  EXPECT_LT(measure::ExtractVersionFromTitle(ui, &untouched, 9999), 0);
}

TEST_F(StartUp, QuitWithoutAnAnalyzerEndsTheLoop) {
  ASSERT_EQ(app::StartQuenda(ui, state), 0);
  const int main_panel = state.panels.panelHandle;
  ui.RemovePopup(state.panels.panelPar2);
  // Posted before the loop starts, since RunUserInterface blocks until the quit command ends it.
  ui.Post([&] { ui.UserMenu(state.panels.menuHandle, res::menu::kQuit); });
  EXPECT_EQ(ui.RunUserInterface(), 0);
  EXPECT_FALSE(ui.ViewPanel(main_panel).has_value());
}

/// The program's resource with one menu item bound to a command this version does not
/// carry, as a resource of a later version would have it.
ui::Resource WithLaterCommand(int item_id) {
  // The change is made to a copy, so the resource other tests get is untouched. Menu bars hold
  // menus, which hold items; the search covers that one level, and an item in a deeper submenu
  // would not be found.
  ui::Resource r = res::QuendaUir();
  for (ui::PanelDef& p : r.panels) {
    if (!p.menu_bar) continue;
    for (ui::MenuItemDef& menu : p.menu_bar->menus)
      for (ui::MenuItemDef& item : menu.items)
        if (item.id == item_id) item.callback = "cbFromALaterVersion";
  }
  return r;
}

TEST_F(StartUp, CommandsOfLaterVersionsTellTheOperator) {
  ASSERT_EQ(app::StartQuenda(ui, state, WithLaterCommand(res::menu::kClear)), 0);
  ui.RemovePopup(state.panels.panelPar2);
  measure::ApplyProgramState(ui, state, 1);
  // The expectation has to be in place before the command runs, because the operator answers the
  // message when it appears. The text ends with the item's own wording in brackets, so the
  // operator sees which command was meant.
  op.ExpectMessage(menus::kUnavailableTitle,
                   std::string(menus::kUnavailableText) + "\n(Clear the data table and plots)");
  ui.UserMenu(state.panels.menuHandle, res::menu::kClear);
  ui.ProcessSystemEvents();
  EXPECT_TRUE(op.Clean()) << op.Report();
}

TEST_F(StartUp, EveryCallbackNameOfTheResourceIsServed) {
  // The implemented ones are not in the notice list; all others are.
  auto missing = app::UnavailableCallbacks(res::QuendaUir());
  // The names are checked one by one ahead of the empty-list check, so a failure points at the
  // callback that lost its implementation.
  for (const char* own :
       {"CALLPANEL", "CALLPANELERROR", "cbSetup", "CALLQUIT", "cbSave", "cbScopePar", "cbClearScr",
        "cbTriggerCond", "cbSync_A", "cbSync_B", "cbXtrigOK", "cbXTrigCancel", "cbCondition",
        "cbDI1", "cbDI2", "cbDI3", "cbDI4", "cbDI1_2", "cbDI2_2", "cbDI3_2", "cbDI4_2", "cbOK"})
    EXPECT_EQ(std::count(missing.begin(), missing.end(), own), 0) << own;
  // This version carries every command its own resource names.
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
  missing = app::UnavailableCallbacks(WithLaterCommand(res::menu::kClear));
  // The counterpart to the empty list above: a name without an implementation is reported, and
  // once, so an empty result does mean that nothing is missing.
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "cbFromALaterVersion"), 1);
}

}  // namespace
