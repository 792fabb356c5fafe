#pragma once
// The main window's value-trigger switch: while it is on, its direction and level
// inputs are there to be set; the capture it starts belongs to the run.
#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

/// Commit or value change of the switch: the direction and level inputs are visible
/// exactly while the switch is on.
int cbTrigger(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int data1,
              int data2);

}  // namespace config
