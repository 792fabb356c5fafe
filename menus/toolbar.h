#pragma once
// The icon toolbar of the main panel: 24 positions, separators included, each button
// bound to the menu item whose command it repeats.

#include "menus/menu_state.h"
#include "shell/ui/ui.h"

namespace menus {

/// Creates the toolbar on `panel`, attached to its menu bar `menu_bar`, fills the 24
/// positions and shows it. Returns the toolbar handle, or 0 when it cannot be made.
int BuildToolbar(ui::Ui& ui, const MenuIds& ids, int panel, int menu_bar);

/// Icons are looked up relative to the working directory.
inline constexpr const char* kIconDir = "buttons";

}  // namespace menus
