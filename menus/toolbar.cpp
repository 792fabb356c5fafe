/*
 * Builds the icon toolbar from a table with one entry per position. BuildToolbar creates the bar,
 * inserts the entries in table order with each button tied to its menu item's id, and displays the
 * bar only once all entries are in. A failure at any of these steps ends it with 0.
 */
#include "menus/toolbar.h"

#include <string>

namespace menus {
namespace {

struct Tool {
  ui::ToolKind kind;
  const char* tooltip;  // the menu item's label
  const char* icon;     // file in kIconDir
  Item item;
};

// Item::kCount lies one past the last valid index of MenuIds::items, so it only marks the absence
// of an item and must not be looked up.
constexpr Tool Sep() { return {ui::ToolKind::Separator, "", "", Item::kCount}; }

// The order here defines the positions that kToolRows and kSearch in menu_state.cpp use as
// numbers: Start is the 17th entry and is dimmed there as position 17. Moving or inserting an
// entry means renumbering those tables.
const Tool kTools[] = {
    {ui::ToolKind::Button, "Connect VARO and create a configuration", "ifsetup.ico", Item::Connect},
    {ui::ToolKind::Button, "Save a configuration", "save.ico", Item::Save},
    {ui::ToolKind::Button, "Load a configuration from a disk", "opencfg.ico", Item::Load},
    Sep(),
    {ui::ToolKind::Button, "Delete an item from the list of signals", "delete_it.ico", Item::DeleteItem},
    {ui::ToolKind::Button, "Delete identical items from the list of signals", "delete_same.ico", Item::DeleteSame},
    {ui::ToolKind::Button, "Delete all items from the list of signals", "delete.ico", Item::DeleteAll},
    Sep(),
    {ui::ToolKind::Button, "Set parameters of VARO scope", "scope.ico", Item::ScopePar},
    {ui::ToolKind::Button, "Set triggering conditions for the transients", "trig.ico", Item::TriggerCond},
    Sep(),
    {ui::ToolKind::Toggle, "Continuous measuring mode", "cont.ico", Item::Continuous},
    {ui::ToolKind::Toggle, "Step measuring mode", "step.ico", Item::Step},
    {ui::ToolKind::Toggle, "Measurement of the sampling values", "viewplot.ico", Item::Sampling},
    Sep(),
    {ui::ToolKind::Button, "Connect and initialise the VARO", "initvaro.ico", Item::InitVaro},
    {ui::ToolKind::Button, "Start measurement", "go.ico", Item::Start},
    {ui::ToolKind::Button, "Interrupt the searching of a transient", "interrupt.ico", Item::Interrupt},
    {ui::ToolKind::Button, "Stop measurement and disconnect a VARO", "stop.ico", Item::CloseSession},
    Sep(),
    {ui::ToolKind::Button, "View plot", "viewp.ico", Item::ViewPlot},
    {ui::ToolKind::Button, "Hide plot", "delp.ico", Item::HidePlot},
    {ui::ToolKind::Button, "Clear the data table and plots", "clear.ico", Item::Clear},
    {ui::ToolKind::Button, "Show and edit the notebook", "note.ico", Item::Notebook},
};
// Catches a changed number of entries, but not two that have swapped places.
static_assert(std::size(kTools) == 24);

}  // namespace

int BuildToolbar(ui::Ui& ui, const MenuIds& ids, int panel, int menu_bar) {
  int toolbar = ui.CreateToolbar(panel, menu_bar);
  if (toolbar <= 0) return 0;
  int position = 1;
  for (const Tool& t : kTools) {
    bool separator = t.kind == ui::ToolKind::Separator;
    // Save gets "buttons/save.ico"; a separator gets an empty path, as joining would leave a bare
    // "buttons/".
    std::string icon = separator ? std::string() : std::string(kIconDir) + "/" + t.icon;
    int item = separator ? 0 : ids.item(t.item);
    if (ui.InsertToolItem(toolbar, position, t.kind, t.tooltip, icon, item) < 0) return 0;
    ++position;
  }
  if (ui.DisplayToolbar(toolbar) < 0) return 0;
  return toolbar;
}

}  // namespace menus
