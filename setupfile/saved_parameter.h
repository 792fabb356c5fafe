#pragma once
// The panels refreshed from the records after a configuration was loaded.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace setupfile {

/// Refreshes every panel that shows the loaded records, in the order the pages depend
/// on each other. The inputs and outputs page is left as it was with `option_mismatch`
/// 1, the ranges page with `sensor_mismatch` 1; `analyzer_mismatch` is not consulted.
void SetSavedParameter(ui::Ui& ui, state::State& s, int analyzer_mismatch, int sensor_mismatch,
                       int option_mismatch);

}  // namespace setupfile
