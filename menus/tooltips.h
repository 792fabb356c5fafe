#pragma once
// Tooltips of the start page and of the main panel's set-up controls.

#include "shell/ui/ui.h"

namespace menus {

/// Installs every tooltip; returns 0, or the first negative Ui status.
int SetTipTools(ui::Ui& ui, int main_panel, int start_panel);

}  // namespace menus
