#pragma once
// Small helpers the session, run and close share: menu check marks and item state.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

/// The check mark of a main menu item.
bool MenuChecked(ui::Ui& ui, const state::State& s, int item);
void DimMenuItem(ui::Ui& ui, const state::State& s, int item, bool dimmed);

}  // namespace measure
