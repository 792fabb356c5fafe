#pragma once
// The digital-input start and stop conditions of the start/stop page: which of their
// controls can be set follows the master switch and the boxes ticked.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

/// Commit of the master switch: every condition control follows it; when on, the
/// operators of unticked inputs stay dimmed.
int cbCondition(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
/// Value change of input 1 of the start (cbDI1) or stop (cbDI1_2) condition: inputs 2
/// to 4 and their operators are offered only while it is ticked.
int cbDI1(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbDI1_2(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
/// Commit of input 2, 3 or 4 of either condition: its operator is dimmed exactly while
/// it is unticked.
int cbDIn(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);

}  // namespace scope
