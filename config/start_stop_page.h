#pragma once
// The start/stop page: the support switch and the inputs it governs.
#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

int cbSupport(ui::Ui&, state::State&, int, int, ui::Event, int, int);

}  // namespace config
