/*
 * Builds the main menu bar as a tree of definitions: the bar holds menus, and a menu holds items
 * and separators, all of the same MenuItemDef type. Three small helpers fill in the fields that
 * suit each role, and MainMenuBar nests their results in display order. Entries refer to their
 * handlers by callback name, so nothing is called here.
 */
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

namespace {

// The two flags are separate: checkable lets an entry carry a check mark, checked sets its initial
// state. Ordinary commands leave both false.
ui::MenuItemDef Item(int id, const char* label, const char* callback, bool checkable = false,
                     bool checked = false) {
  ui::MenuItemDef m;
  m.id = id;
  m.label = label;
  m.callback = callback;
  m.checkable = checkable;
  m.checked = checked;
  return m;
}

// Carries an id like any other entry, but its label and callback stay at their defaults.
ui::MenuItemDef Separator(int id) {
  ui::MenuItemDef m;
  m.id = id;
  m.separator = true;
  return m;
}

// A menu is an item with children; it gets no callback of its own, as the commands sit in the
// items below it.
ui::MenuItemDef Menu(int id, const char* label, std::vector<ui::MenuItemDef> items) {
  ui::MenuItemDef m;
  m.id = id;
  m.label = label;
  m.items = std::move(items);
  return m;
}

}  // namespace

ui::MenuBarDef MainMenuBar() {
  namespace m = res::menu;
  ui::MenuBarDef bar;
  bar.id = m::kMenuBar;
  // Callback names are plain strings, so the compiler does not notice a mismatch with a handler;
  // change both together. The three mode entries are checkable and exactly one starts checked,
  // which has to stay in step with the mode the program starts in.
  bar.menus = {
      Menu(m::kConfigMenu, "Configuration",
           {Item(m::kConnectCreate, "Connect VARO and create a configuration", "cbSetup"),
            Item(m::kSave, "Save a configuration", "cbSave"),
            Item(m::kLoad, "Load a configuration from a disk", "cbLoad"),
            Separator(m::kConfigSeparator),
            Item(m::kLogOptions, "Logging options", "cbOptions"),
            Item(m::kMeasureParams, "Measuring mode and its settings", "cbMeasureP"),
            Item(m::kInputsOutputs, "Analog inputs and outputs", "CALLIO"),
            Item(m::kLogFile, "Choose the log file", "CALLSAVEAS")}),
      Menu(m::kSignalMenu, "Signals",
           {Item(m::kDeleteItem, "Delete an item from the list of signals", "cbDeleteItem"),
            Item(m::kDeleteSame, "Delete identical items from the list of signals",
                 "cbDeleteSame"),
            Item(m::kDeleteAll, "Delete all items from the list of signals", "cbDeleteAll")}),
      Menu(m::kScopeMenu, "Scope",
           {Item(m::kScopePar, "Set parameters of VARO scope", "cbScopePar"),
            Item(m::kTriggerCond, "Set triggering conditions for the transients",
                 "cbTriggerCond")}),
      // Continuous operation is the mode a fresh start is in.
      Menu(m::kModeMenu, "Mode",
           {Item(m::kContinuous, "Continuous measuring mode", "cbContiniousMode", true, true),
            Item(m::kStep, "Step measuring mode", "cbStepMode", true),
            Item(m::kSampling, "Measurement of the sampling values", "cbSamplingValues",
                 true)}),
      Menu(m::kMeasureMenu, "Measurement",
           {Item(m::kInitVaro, "Connect and initialise the VARO", "cbInitVARO"),
            Item(m::kStart, "Start measurement", "cbStart"),
            Item(m::kInterrupt, "Interrupt the searching of a transient", "cbInterrupt"),
            Item(m::kCloseSession, "Stop measurement and disconnect a VARO",
                 "cbCloseSession")}),
      Menu(m::kViewMenu, "View",
           {Item(m::kViewPlot, "View plot", "cbViewPlot"),
            Item(m::kHidePlot, "Hide plot", "cbHidePlot"),
            Item(m::kClear, "Clear the data table and plots", "cbClearScr"),
            Item(m::kNotebook, "Show and edit the notebook", "cbNotebook")}),
      Menu(m::kHelpMenu, "Help",
           {Item(m::kAbout, "About QUENDA", "cbAbout"), Item(m::kQuit, "Quit", "CALLQUIT")}),
  };
  return bar;
}

}  // namespace res::panels
