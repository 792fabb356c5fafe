#pragma once
// The sampling-values mode and the retrieve button: flows that join the scope with the
// run's file handling.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace app {

/// Inverts "Measurement of the sampling values", mirrors it on the toolbar and in
/// `sample`, applies program state 1, and hides the value trigger while sampling.
void ChangeSampleMode(ui::Ui& ui, state::State& s);

/// The retrieve button: in step operation with saving off the operator names the
/// samples file first, and saving goes off again after it is written.
int CALLGETDATA(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);

}  // namespace app
