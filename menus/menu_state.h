#pragma once
// Program states 0..3 (nothing configured, configured, connected, measuring) and what
// each one enables or dims in the menu bar, the toolbar and the main panel. The rules
// are tables (menu_state.cpp); SetMenuAttribute applies one column in full.

#include <array>
#include <vector>

#include "shell/ui/ui.h"

namespace menus {

/// Menu bar entries by role: the menus themselves and their items.
enum class Item : int {
  ConfigMenu, Connect, Save, Load,
  SignalMenu, DeleteItem, DeleteSame, DeleteAll,
  ScopePar, TriggerCond,  // the scope menu itself takes no part
  ModeMenu, Continuous, Step, Sampling,
  MeasureMenu, InitVaro, Start, Interrupt, CloseSession,
  ViewMenu, ViewPlot, HidePlot, Clear, Notebook,
  LastMenu,
  kCount
};

/// Main-panel control groups that take part in the states.
enum class Group : int { CaptureLamps, SetupControls, DataTable, kCount };

/// Where each role lives in the loaded resource.
struct MenuIds {
  std::array<int, static_cast<int>(Item::kCount)> items{};
  std::array<std::vector<int>, static_cast<int>(Group::kCount)> groups;
  int value_trigger_switch = 0;  // main panel control behind condition V

  int item(Item i) const { return items[static_cast<int>(i)]; }
  const std::vector<int>& group(Group g) const { return groups[static_cast<int>(g)]; }
};

/// The ids of "quenda.uir".
const MenuIds& QuendaMenuIds();

/// What the conditions are read from besides the menu bar itself.
struct MenuContext {
  int main_panel = 0;
  int mode = 0;      // measuring mode (M0, M4)
  int if_type = 0;   // 2 = logger project (L)
  int* sample = nullptr;  // receives S as read from the menu
};

/// Applies program state `state` (0..3) to menus, toolbar and main panel; any other
/// state changes nothing. Returns 0.
int SetMenuAttribute(ui::Ui& ui, const MenuIds& ids, const MenuContext& ctx, int state,
                     int menu_bar, int toolbar);

/// While a transient search waits: interrupt usable, start and stop dimmed (menu and
/// toolbar positions 17..19). Re-applying a state ends the override.
int ApplyTransientSearch(ui::Ui& ui, const MenuIds& ids, int menu_bar, int toolbar);

}  // namespace menus
