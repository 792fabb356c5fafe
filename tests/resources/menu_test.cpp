// The main menu bar: operator-visible texts, callbacks and check marks.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "resources/quenda_uir.h"

namespace {

// Checks the main panel's menu bar as plain definitions, without loading it into a runtime.
// MainBar hands each test its own copy of the bar, and FindItem looks up a menu or an item in it
// by id, trying a menu before its items and returning null when nothing matches. The pointer
// refers into the bar passed in, so that bar must be a named object that outlives it; a temporary
// would leave it dangling. Menus and items share one lookup, which works only while their ids are
// unique across the whole bar, and the second test enforces that.
const ui::MenuItemDef* FindItem(const ui::MenuBarDef& bar, int id) {
  for (const auto& menu : bar.menus) {
    if (menu.id == id) return &menu;
    for (const auto& item : menu.items)
      if (item.id == id) return &item;
  }
  return nullptr;
}

// Returns a copy, so the result does not depend on the lifetime of the resource built for the
// loop.
ui::MenuBarDef MainBar() {
  for (const auto& p : res::QuendaUir().panels)
    if (p.id == res::kPanelMain && p.menu_bar) return *p.menu_bar;
  // ASSERT macros cannot be used in a function that returns a value. The failure is recorded and
  // an empty bar returned, on which the callers' own assertions then stop.
  ADD_FAILURE() << "the main panel has no menu bar";
  return {};
}

// The constants name the menu as well as the item, so a case fixes where an item sits and not just
// that it exists.
TEST(MainMenu, ItemsCarryTheirTextsAndCallbacks) {
  namespace m = res::menu;
  const struct {
    int menu, item;
    const char* label;
    const char* callback;
    bool checkable;
  } cases[] = {
      {m::kConfigMenu, m::kConnectCreate, "Connect VARO and create a configuration", "cbSetup",
       false},
      {m::kConfigMenu, m::kSave, "Save a configuration", "cbSave", false},
      {m::kConfigMenu, m::kLoad, "Load a configuration from a disk", "cbLoad", false},
      {m::kConfigMenu, m::kLogOptions, "Logging options", "cbOptions", false},
      {m::kConfigMenu, m::kMeasureParams, "Measuring mode and its settings", "cbMeasureP",
       false},
      {m::kConfigMenu, m::kInputsOutputs, "Analog inputs and outputs", "CALLIO", false},
      {m::kConfigMenu, m::kLogFile, "Choose the log file", "CALLSAVEAS", false},
      {m::kSignalMenu, m::kDeleteItem, "Delete an item from the list of signals",
       "cbDeleteItem", false},
      {m::kSignalMenu, m::kDeleteSame, "Delete identical items from the list of signals",
       "cbDeleteSame", false},
      {m::kSignalMenu, m::kDeleteAll, "Delete all items from the list of signals",
       "cbDeleteAll", false},
      {m::kScopeMenu, m::kScopePar, "Set parameters of VARO scope", "cbScopePar", false},
      {m::kScopeMenu, m::kTriggerCond, "Set triggering conditions for the transients",
       "cbTriggerCond", false},
      {m::kModeMenu, m::kContinuous, "Continuous measuring mode", "cbContiniousMode", true},
      {m::kModeMenu, m::kStep, "Step measuring mode", "cbStepMode", true},
      {m::kModeMenu, m::kSampling, "Measurement of the sampling values", "cbSamplingValues",
       true},
      {m::kMeasureMenu, m::kInitVaro, "Connect and initialise the VARO", "cbInitVARO", false},
      {m::kMeasureMenu, m::kStart, "Start measurement", "cbStart", false},
      {m::kMeasureMenu, m::kInterrupt, "Interrupt the searching of a transient", "cbInterrupt",
       false},
      {m::kMeasureMenu, m::kCloseSession, "Stop measurement and disconnect a VARO",
       "cbCloseSession", false},
      {m::kViewMenu, m::kViewPlot, "View plot", "cbViewPlot", false},
      {m::kViewMenu, m::kHidePlot, "Hide plot", "cbHidePlot", false},
      {m::kViewMenu, m::kClear, "Clear the data table and plots", "cbClearScr", false},
      {m::kViewMenu, m::kNotebook, "Show and edit the notebook", "cbNotebook", false},
      {m::kHelpMenu, m::kAbout, "About QUENDA", "cbAbout", false},
      {m::kHelpMenu, m::kQuit, "Quit", "CALLQUIT", false},
  };
  const auto bar = MainBar();
  EXPECT_EQ(bar.id, m::kMenuBar);
  for (const auto& tc : cases) {
    const ui::MenuItemDef* menu = FindItem(bar, tc.menu);
    ASSERT_NE(menu, nullptr) << tc.label;
    const ui::MenuItemDef* item = nullptr;
    // Only the expected menu's items are searched. FindItem would also accept an item that had
    // moved to a different menu.
    for (const auto& i : menu->items)
      if (i.id == tc.item) item = &i;
    ASSERT_NE(item, nullptr) << tc.label << " is not in its menu";
    EXPECT_EQ(item->label, tc.label);
    // The callback is compared as text, since the name is what links a definition to its handler.
    // The odd spelling in cbContiniousMode is therefore part of the contract and must match the
    // resource.
    EXPECT_EQ(item->callback, tc.callback) << tc.label;
    EXPECT_EQ(item->checkable, tc.checkable) << tc.label;
  }
}

TEST(MainMenu, SevenMenusInOrderWithUniqueIds) {
  namespace m = res::menu;
  const auto bar = MainBar();
  const int order[] = {m::kConfigMenu, m::kSignalMenu, m::kScopeMenu, m::kModeMenu,
                       m::kMeasureMenu, m::kViewMenu,  m::kHelpMenu};
  // Fatal because order is indexed by the bar's own size below; an extra menu would read past the
  // end of the array.
  ASSERT_EQ(bar.menus.size(), std::size(order));
  // One set serves menus and items alike, so an item may not reuse the id of a menu or of an item
  // in another menu.
  std::set<int> ids;
  for (size_t i = 0; i < bar.menus.size(); ++i) {
    EXPECT_EQ(bar.menus[i].id, order[i]);
    EXPECT_TRUE(ids.insert(bar.menus[i].id).second);
    EXPECT_FALSE(bar.menus[i].label.empty());
    for (const auto& item : bar.menus[i].items) {
      EXPECT_TRUE(ids.insert(item.id).second) << item.label;
      // Separators need a unique id like other entries but may go without a callback. An ordinary
      // item without one would do nothing when chosen.
      EXPECT_TRUE(item.separator || !item.callback.empty()) << item.label;
    }
  }
}

// Reads the check marks stored in the definitions, before any program code changes them: of the
// three measuring modes only the continuous one is marked.
TEST(MainMenu, AFreshStartIsInContinuousOperation) {
  const auto bar = MainBar();
  const struct {
    int item;
    bool checked;
  } cases[] = {{res::menu::kContinuous, true},
               {res::menu::kStep, false},
               {res::menu::kSampling, false}};
  for (const auto& tc : cases) {
    const auto* item = FindItem(bar, tc.item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->checked, tc.checked) << item->label;
  }
}

}  // namespace
