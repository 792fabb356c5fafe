#pragma once
// The measuring-mode choice of the measurement page.
#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

int cbMode(ui::Ui&, state::State&, int, int, ui::Event, int, int);

}  // namespace config
