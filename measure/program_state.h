#pragma once
// The program states 0 to 3 as menus, toolbar and main panel show them.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

/// Program state 0..3 on menus, toolbar and main panel, from the state's records.
int ApplyProgramState(ui::Ui& ui, state::State& state, int program_state);

}  // namespace measure
