/*
 * Compares the toolbar and the tooltips that StartQuenda leaves behind with two tables written out
 * by hand. Each test starts a new program through the fixture and reads the result back through
 * the view calls of the headless UI, checking it against kExpected, kTips or the labels in the
 * menu bar. One test follows a button press through its menu command to the dialog it opens, and
 * two pass an unsuitable panel to see how failure is returned.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "resources/quenda_uir.h"
#include "menus/toolbar.h"
#include "menus/tooltips.h"
#include "tests/menus/menus_fixture.h"

namespace {

namespace m = res::menu;
using K = ui::ToolKind;

struct Position {
  K kind;
  const char* tooltip;
  const char* icon;
  int menu_item;
};

// Index p holds position p + 1, the numbering UserToolbar and the dimming calls use: index 17 is
// button 18, bound to the interrupt item. For separators only the kind is compared, so their empty
// texts and 0 are fillers.
const Position kExpected[24] = {
    {K::Button, "Connect VARO and create a configuration", "buttons/ifsetup.ico", m::kConnectCreate},
    {K::Button, "Save a configuration", "buttons/save.ico", m::kSave},
    {K::Button, "Load a configuration from a disk", "buttons/opencfg.ico", m::kLoad},
    {K::Separator, "", "", 0},
    {K::Button, "Delete an item from the list of signals", "buttons/delete_it.ico", m::kDeleteItem},
    {K::Button, "Delete identical items from the list of signals", "buttons/delete_same.ico", m::kDeleteSame},
    {K::Button, "Delete all items from the list of signals", "buttons/delete.ico", m::kDeleteAll},
    {K::Separator, "", "", 0},
    {K::Button, "Set parameters of VARO scope", "buttons/scope.ico", m::kScopePar},
    {K::Button, "Set triggering conditions for the transients", "buttons/trig.ico", m::kTriggerCond},
    {K::Separator, "", "", 0},
    {K::Toggle, "Continuous measuring mode", "buttons/cont.ico", m::kContinuous},
    {K::Toggle, "Step measuring mode", "buttons/step.ico", m::kStep},
    {K::Toggle, "Measurement of the sampling values", "buttons/viewplot.ico", m::kSampling},
    {K::Separator, "", "", 0},
    {K::Button, "Connect and initialise the VARO", "buttons/initvaro.ico", m::kInitVaro},
    {K::Button, "Start measurement", "buttons/go.ico", m::kStart},
    {K::Button, "Interrupt the searching of a transient", "buttons/interrupt.ico", m::kInterrupt},
    {K::Button, "Stop measurement and disconnect a VARO", "buttons/stop.ico", m::kCloseSession},
    {K::Separator, "", "", 0},
    {K::Button, "View plot", "buttons/viewp.ico", m::kViewPlot},
    {K::Button, "Hide plot", "buttons/delp.ico", m::kHidePlot},
    {K::Button, "Clear the data table and plots", "buttons/clear.ico", m::kClear},
    {K::Button, "Show and edit the notebook", "buttons/note.ico", m::kNotebook},
};

class Toolbar : public menus_test::Started {};

TEST_F(Toolbar, TwentyFourPositionsWithTheirKindTooltipIconAndMenuItem) {
  auto view = ui.ViewToolbar(toolbar());
  ASSERT_TRUE(view.has_value());
  EXPECT_TRUE(view->visible);
  EXPECT_EQ(view->panel, main_panel());
  EXPECT_EQ(view->menu_bar, bar());
  // Stops the test on a wrong count, because the loop below indexes the items up to 23.
  ASSERT_EQ(view->items.size(), 24u);
  for (int p = 0; p < 24; ++p) {
    const ui::ToolItemView& got = view->items[p];
    EXPECT_EQ(got.kind, kExpected[p].kind) << "position " << p + 1;
    if (kExpected[p].kind == K::Separator) continue;
    EXPECT_EQ(got.tooltip, kExpected[p].tooltip) << "position " << p + 1;
    EXPECT_EQ(got.icon_path, kExpected[p].icon) << "position " << p + 1;
    EXPECT_EQ(got.menu_item, kExpected[p].menu_item) << "position " << p + 1;
  }
}

// A button's tooltip is the label of the menu item it repeats.
TEST_F(Toolbar, TooltipsAreTheLabelsOfTheBoundMenuItems) {
  auto menus = ui.ViewMenuBar(bar());
  ASSERT_TRUE(menus.has_value());
  std::map<int, std::string> labels;
  // Only the items directly under each top-level menu are collected. A button bound to a deeper
  // item would have no label here and would stop the test at the count check, before operator[]
  // could insert an empty one.
  for (const ui::MenuItemView& menu : menus->menus)
    for (const ui::MenuItemView& item : menu.items) labels[item.id] = item.label;
  auto tools = ui.ViewToolbar(toolbar());
  ASSERT_TRUE(tools.has_value());
  for (const ui::ToolItemView& t : tools->items) {
    if (t.kind == K::Separator) continue;
    ASSERT_TRUE(labels.count(t.menu_item)) << t.tooltip;
    EXPECT_EQ(labels[t.menu_item], t.tooltip);
  }
}

TEST_F(Toolbar, PressingAButtonRunsItsMenuCommand) {
  const int dialog = state.panels.panelPar2;
  // Start-up leaves this dialog open, so it is removed first; otherwise finding it on the stack at
  // the end would not show that the button opened it.
  ASSERT_EQ(ui.RemovePopup(dialog), 0);
  ASSERT_TRUE(ui.PopupStack().empty());
  ASSERT_GE(ui.UserToolbar(toolbar(), 1), 0);  // "Connect VARO and create a configuration"
  ui.ProcessSystemEvents();
  ASSERT_EQ(ui.PopupStack().size(), 1u);
  EXPECT_EQ(ui.PopupStack().back(), dialog);
}

// An unknown panel gives 0 in place of a toolbar handle, whereas SetTipTools reports failure with
// a negative number.
TEST_F(Toolbar, NoToolbarOnAPanelThatDoesNotExist) {
  EXPECT_EQ(menus::BuildToolbar(ui, menus::QuendaMenuIds(), 9999, bar()), 0);
}

// A control is looked up by panel and id together; start_page picks panelStart when true and the
// main panel when false.
struct TipCase {
  bool start_page;
  int control;
  const char* text;
};

const char* const kRangeTip =
    "Here you are able to set the ranges for the list signals (harmonics, variables).\n"
    "Use the fields FROM and TO to set the limits";

// Texts are matched in full, line breaks included, so a change of wording in the program has to be
// made here as well.
const TipCase kTips[] = {
    {true, res::start::kDirect,
     "Starting the measurement using a direct connection PC to VARO.\nPlease use an "
     "interface type OEM Appl. and a baudrate 115200 for the\ncommunication over a serial "
     "or USB link"},
    {true, res::start::kDeviceList, "There is the list of VARO devices connected to PC"},
    {true, res::start::kLogger,
     "Configurating and starting the measurement with a data-logging to the VEDRA"},
    {false, res::main_panel::kSignalList,
     "This is the list of values to be logged.\nChecked items will be plotted. The number "
     "of plot windows can be chosen with a right mouse button"},
    {false, res::main_panel::kAvailableList,
     "This is the list of values available in the chosen measuring mode.\nThe measuring "
     "channel can be chosen with a right mousw button"},
    {false, res::main_panel::kOrderFrom, kRangeTip},
    {false, res::main_panel::kOrderTo, kRangeTip},
    {false, res::main_panel::kRangeCaption, kRangeTip},
    {false, res::main_panel::kCommandLine,
     "This is the commando which will be sent to a measuring instrument"},
    {false, res::main_panel::kDataTable,
     "This is table for the data received from a measuring instrument"},
};

TEST_F(Toolbar, TooltipsOfTheStartPageAndTheMainPanel) {
  for (const TipCase& c : kTips) {
    int panel = c.start_page ? state.panels.panelStart : main_panel();
    auto view = ui.ViewControl(panel, c.control);
    ASSERT_TRUE(view.has_value()) << c.control;
    EXPECT_EQ(view->tooltip, c.text) << (c.start_page ? "start page " : "main panel ")
                                     << c.control;
  }
}

// The status panel is passed in place of the start page, so a control is not found and the
// negative status has to reach the caller.
TEST_F(Toolbar, TooltipsReportAMissingControl) {
  EXPECT_LT(menus::SetTipTools(ui, main_panel(), state.panels.panelStatus), 0);
}

}  // namespace
