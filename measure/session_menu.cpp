/*
 * Gets and sets one attribute of a main-menu item through the menu handle held in the state.
 */
#include "measure/session_menu.h"

namespace measure {

// A failed query or a value that is not an int counts as unchecked.
bool MenuChecked(ui::Ui& ui, const state::State& s, int item) {
  ui::Value v;
  if (ui.GetMenuAttr(s.panels.menuHandle, item, ui::MenuAttr::Checked, &v) < 0) return false;
  const int* on = std::get_if<int>(&v);
  return on != nullptr && *on != 0;
}

void DimMenuItem(ui::Ui& ui, const state::State& s, int item, bool dimmed) {
  ui.SetMenuAttr(s.panels.menuHandle, item, ui::MenuAttr::Dimmed, dimmed ? 1 : 0);
}

}  // namespace measure
